/*
 * Converts colours between sRGB and hue, chroma and tone, and derives a dark scheme from one seed
 * colour. On the way in, Hct::fromArgb takes linear channels through XYZ to cone responses and
 * reads hue and chroma from them, while tone is the L* of the luminance. On the way back,
 * Hct::solve turns tone into a fixed luminance, tries Newton steps for the exact colour and
 * otherwise bisects along the gamut's edge. Linear channels and luminance run from 0 to 100, not 0
 * to 1. The viewing conditions, matrices and plane table are computed on first use and then only
 * read.
 */
#include "material_color.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sorvane::material {
namespace {

constexpr double kPi = 3.14159265358979323846;

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

// Treats v as a column: each result is one row of m times v. With product(a, b), b is therefore
// applied first and a second.
Vec3 multiply(const Vec3& v, const Mat3& m) {
    return {v[0] * m[0][0] + v[1] * m[0][1] + v[2] * m[0][2], v[0] * m[1][0] + v[1] * m[1][1] + v[2] * m[1][2],
            v[0] * m[2][0] + v[1] * m[2][1] + v[2] * m[2][2]};
}

Mat3 product(const Mat3& a, const Mat3& b) {
    // The zero start matters, because the loops add into r.
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
}

// Cofactors, already transposed, over the determinant. The matrix must be invertible, as nothing
// here tests for a determinant of zero.
Mat3 inverse(const Mat3& m) {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Mat3 r{};
    r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return r;
}

// The rows sum to 0.95047, 1 and 1.08883, so linear white (100, 100, 100) lands on kWhitePoint.
// The middle row must stay equal to kYFromLinrgb, or tone and luminance would disagree.
constexpr Mat3 kXyzFromLinrgb{{{0.41233895, 0.35762064, 0.18051042},
                               {0.2126, 0.7152, 0.0722},
                               {0.01932141, 0.11916382, 0.95034478}}};
constexpr Mat3 kCam16RgbFromXyz{{{0.401288, 0.650173, -0.051461},
                                 {-0.250268, 1.204414, 0.045854},
                                 {-0.002079, 0.048952, 0.953127}}};
constexpr Vec3 kWhitePoint{95.047, 100.0, 108.883};
constexpr Vec3 kYFromLinrgb{0.2126, 0.7152, 0.0722};

double signum(double x) { return x < 0 ? -1.0 : x > 0 ? 1.0 : 0.0; }
double lerp(double a, double b, double t) { return a + (b - a) * t; }
// Rounds halves up, as the published reference implementation does.
int roundHalfUp(double x) { return static_cast<int>(std::floor(x + 0.5)); }

// fmod keeps the sign of its input: -30 stays -30 and becomes 330 here.
double sanitizeDegrees(double degrees) {
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

// A cube root, with a straight line near black where the root would be too steep.
double labF(double t) {
    constexpr double e = 216.0 / 24389.0, kappa = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (kappa * t + 16) / 116;
}

double labInvf(double ft) {
    constexpr double e = 216.0 / 24389.0, kappa = 24389.0 / 27.0;
    // The cube is compared with the threshold that labF applies to its input, so both directions
    // change branch at the same point.
    const double ft3 = ft * ft * ft;
    return ft3 > e ? ft3 : (116 * ft - 16) / kappa;
}

// L* 50 gives (66 / 116)^3 * 100, about 18.42, far below half the light.
double yFromLstar(double lstar) { return 100.0 * labInvf((lstar + 16.0) / 116.0); }

// An 8-bit channel to linear light, 0 .. 100.
double linearized(int component) {
    const double n = component / 255.0;
    // The limit equals 0.0031308 * 12.92, so it matches the branch point in delinearized and a
    // round trip stays on one branch.
    return (n <= 0.040449936 ? n / 12.92 : std::pow((n + 0.055) / 1.055, 2.4)) * 100.0;
}

// Linear light (0 .. 100) to an 8-bit channel.
int delinearized(double linear) {
    const double n = linear / 100.0;
    const double d = n <= 0.0031308 ? n * 12.92 : 1.055 * std::pow(n, 1.0 / 2.4) - 0.055;
    // The clamp absorbs small overshoots; findResultByJ accepts channels up to 100.01.
    return std::clamp(roundHalfUp(d * 255.0), 0, 255);
}

Argb argbFromRgb(int r, int g, int b) {
    // Alpha is forced to opaque, so a result is never 0. That frees 0 to mean "no colour" in
    // findResultByJ.
    return 0xFF000000u | (static_cast<Argb>(r) << 16) | (static_cast<Argb>(g) << 8) | static_cast<Argb>(b);
}

Argb argbFromLinrgb(const Vec3& linrgb) {
    return argbFromRgb(delinearized(linrgb[0]), delinearized(linrgb[1]), delinearized(linrgb[2]));
}

Vec3 linrgbOf(Argb argb) {
    return {linearized((argb >> 16) & 0xFF), linearized((argb >> 8) & 0xFF), linearized(argb & 0xFF)};
}

// The standard viewing conditions: D65, adapting luminance of a 50 % grey at 200 lux, average surround.
struct ViewingConditions {
    // n is the background's luminance relative to white, aw the achromatic response of white that
    // lightness is measured against, and rgbD the gain per cone channel that adapts to the white
    // point.
    double n, aw, nbb, ncb, c, nc, fl, fLRoot, z;
    Vec3 rgbD;

    static const ViewingConditions& standard() {
        static const ViewingConditions vc = [] {
            ViewingConditions v{};
            // Comes to about 11.73: 200 / pi times 0.1842.
            const double adaptingLuminance = 200.0 / kPi * yFromLstar(50.0) / 100.0;
            const double backgroundLstar = 50.0, surround = 2.0;
            const Vec3 rgbW = multiply(kWhitePoint, kCam16RgbFromXyz);
            const double f = 0.8 + surround / 10.0;
            // A surround of 2.0 gives f = 1.0, so the first branch applies and c is 0.69.
            v.c = f >= 0.9 ? lerp(0.59, 0.69, (f - 0.9) * 10.0) : lerp(0.525, 0.59, (f - 0.8) * 10.0);
            double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
            d = std::clamp(d, 0.0, 1.0);
            v.nc = f;
            // Blends full adaptation, a gain of 100 / rgbW, with none, a gain of 1. Here d is
            // about 0.845, so white is mostly but not wholly neutralized.
            for (int i = 0; i < 3; ++i) v.rgbD[i] = d * (100.0 / rgbW[i]) + 1.0 - d;
            const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
            const double k4 = k * k * k * k, k4F = 1.0 - k4;
            v.fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
            v.n = yFromLstar(backgroundLstar) / kWhitePoint[1];
            v.z = 1.48 + std::sqrt(v.n);
            v.nbb = 0.725 / std::pow(v.n, 0.2);
            v.ncb = v.nbb;
            Vec3 rgbA{};
            for (int i = 0; i < 3; ++i) {
                // White goes through the same compression as any colour, which is what makes its
                // lightness come out as 100 in fromArgb.
                const double af = std::pow(v.fl * v.rgbD[i] * rgbW[i] / 100.0, 0.42);
                rgbA[i] = 400.0 * af / (af + 27.13);
            }
            v.aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * v.nbb;
            v.fLRoot = std::pow(v.fl, 0.25);
            return v;
        }();
        return vc;
    }
};

// Linear sRGB to the discounted, scaled cone responses of the viewing conditions, and back.
const Mat3& scaledDiscountFromLinrgb() {
    static const Mat3 m = [] {
        const ViewingConditions& vc = ViewingConditions::standard();
        Mat3 scale{};
        for (int i = 0; i < 3; ++i) scale[i][i] = vc.rgbD[i] * vc.fl / 100.0;
        // Read from right to left: linear RGB to XYZ, to cones, then the gain. Folding fl / 100
        // into the matrix leaves chromaticAdaptation only the power curve to apply.
        return product(product(scale, kCam16RgbFromXyz), kXyzFromLinrgb);
    }();
    return m;
}

const Mat3& linrgbFromScaledDiscount() {
    // Inverting the combined matrix keeps both directions consistent if a constant above changes.
    static const Mat3 m = inverse(scaledDiscountFromLinrgb());
    return m;
}

// Compresses a cone response towards a limit of 400. The sign is handled apart because std::pow of
// a negative base with a fractional exponent is NaN.
double chromaticAdaptation(double component) {
    const double af = std::pow(std::abs(component), 0.42);
    return signum(component) * 400.0 * af / (af + 27.13);
}

double inverseChromaticAdaptation(double adapted) {
    const double a = std::abs(adapted);
    // A magnitude above 400 would make the quotient negative; max turns it into 0 before the
    // fractional power.
    const double base = std::max(0.0, 27.13 * a / (400.0 - a));
    return signum(adapted) * std::pow(base, 1.0 / 0.42);
}

// ---- the solver: hue and chroma at a fixed Y, first by Newton steps on J, else on the gamut's edge

double sanitizeRadians(double angle) { return std::fmod(angle + kPi * 8, kPi * 2); }

// Like delinearized but without rounding or clamping, since bisectToLimit needs to know where
// between two steps a value lies.
double trueDelinearized(double linear) {
    const double n = linear / 100.0;
    const double d = n <= 0.0031308 ? n * 12.92 : 1.055 * std::pow(n, 1.0 / 2.4) - 0.055;
    return d * 255.0;
}

// The linear values of the channel boundaries halfway between two 8-bit steps.
const std::array<double, 255>& criticalPlanes() {
    static const std::array<double, 255> planes = [] {
        std::array<double, 255> p{};
        for (int i = 0; i < 255; ++i) {
            // Plane i lies between channel values i and i + 1, at the point where rounding
            // switches, so 256 values need 255 planes.
            const double n = (i + 0.5) / 255.0;
            p[i] = (n <= 0.040449936 ? n / 12.92 : std::pow((n + 0.055) / 1.055, 2.4)) * 100.0;
        }
        return p;
    }();
    return planes;
}

// Gives the hue in radians from -pi to pi. The a and b formulas must match those in Hct::fromArgb,
// or the solver would aim at a different hue.
double hueOf(const Vec3& linrgb) {
    const Vec3 sd = multiply(linrgb, scaledDiscountFromLinrgb());
    const double rA = chromaticAdaptation(sd[0]), gA = chromaticAdaptation(sd[1]), bA = chromaticAdaptation(sd[2]);
    const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    return std::atan2(b, a);
}

// True when b is met before c going upwards from a, across the wrap too: in degrees, 350, 10, 30
// compares 20 with 40 and holds, though 350 is the largest number.
bool areInCyclicOrder(double a, double b, double c) { return sanitizeRadians(b - a) < sanitizeRadians(c - a); }

Vec3 lerpPoint(const Vec3& s, double t, const Vec3& e) {
    return {s[0] + (e[0] - s[0]) * t, s[1] + (e[1] - s[1]) * t, s[2] + (e[2] - s[2]) * t};
}

// Finds the point on the line from s to e that has the given value on one axis. The two ends must
// differ on that axis, or this divides by zero.
Vec3 setCoordinate(const Vec3& s, double coordinate, const Vec3& e, int axis) {
    return lerpPoint(s, (coordinate - s[axis]) / (e[axis] - s[axis]), e);
}

bool isBounded(double x) { return 0.0 <= x && x <= 100.0; }

// The n-th of the 12 edges of the RGB cube cut by the plane of luminance y; none (-1) off the cube.
Vec3 nthVertex(double y, int n) {
    const double kR = kYFromLinrgb[0], kG = kYFromLinrgb[1], kB = kYFromLinrgb[2];
    // Within each group of four, n runs through the corner pairs (0, 0), (0, 100), (100, 0) and
    // (100, 100) for the two fixed channels.
    const double coordA = n % 4 <= 1 ? 0.0 : 100.0;
    const double coordB = n % 2 == 0 ? 0.0 : 100.0;
    if (n < 4) {
        // Solves the luminance equation for the free channel. For n = 0, y = 10 gives r = 47.04, a
        // real vertex; y = 50 gives 235, which is off the cube.
        const double g = coordA, b = coordB, r = (y - g * kG - b * kB) / kR;
        return isBounded(r) ? Vec3{r, g, b} : Vec3{-1, -1, -1};
    }
    if (n < 8) {
        const double b = coordA, r = coordB, g = (y - r * kR - b * kB) / kG;
        return isBounded(g) ? Vec3{r, g, b} : Vec3{-1, -1, -1};
    }
    const double r = coordA, g = coordB, b = (y - r * kR - g * kG) / kB;
    return isBounded(b) ? Vec3{r, g, b} : Vec3{-1, -1, -1};
}

// The plane of constant luminance cuts the RGB cube in a polygon. This visits its vertices and
// narrows an arc of hues until left and right are the polygon's ends around targetHue.
std::array<Vec3, 2> bisectToSegment(double y, double targetHue) {
    Vec3 left{-1, -1, -1}, right = left;
    double leftHue = 0, rightHue = 0;
    bool initialized = false, uncut = true;
    for (int n = 0; n < 12; ++n) {
        const Vec3 mid = nthVertex(y, n);
        // Real vertices have no negative coordinate, so the first one is enough to recognize the
        // marker.
        if (mid[0] < 0) continue;
        const double midHue = hueOf(mid);
        if (!initialized) {
            // The first vertex is both ends of the arc, which then spans the full circle.
            left = right = mid;
            leftHue = rightHue = midHue;
            initialized = true;
            continue;
        }
        // While both ends coincide, the cyclic test cannot succeed, so uncut lets the second
        // vertex through to make the first split. Later vertices matter only if they fall inside
        // the arc.
        if (uncut || areInCyclicOrder(leftHue, midHue, rightHue)) {
            uncut = false;
            if (areInCyclicOrder(leftHue, targetHue, midHue)) {
                right = mid;
                rightHue = midHue;
            } else {
                left = mid;
                leftHue = midHue;
            }
        }
    }
    return {left, right};
}

// Narrows the polygon edge one channel at a time, cutting only where a channel's rounded value
// would change. The target hue stays between left and right throughout.
Vec3 bisectToLimit(double y, double targetHue) {
    auto [left, right] = bisectToSegment(y, targetHue);
    double leftHue = hueOf(left);
    const auto& planes = criticalPlanes();
    for (int axis = 0; axis < 3; ++axis) {
        // A channel that is equal at both ends needs no search, and setCoordinate would divide by
        // zero on it.
        if (left[axis] == right[axis]) continue;
        int lPlane, rPlane;
        if (left[axis] < right[axis]) {
            // Rounds outwards so the planes enclose the segment: channels from 10.0 to 20.0 give
            // planes 9 and 20, at 9.5 and 20.5.
            lPlane = static_cast<int>(std::floor(trueDelinearized(left[axis]) - 0.5));
            rPlane = static_cast<int>(std::ceil(trueDelinearized(right[axis]) - 0.5));
        } else {
            lPlane = static_cast<int>(std::ceil(trueDelinearized(left[axis]) - 0.5));
            rPlane = static_cast<int>(std::floor(trueDelinearized(right[axis]) - 0.5));
        }
        // Eight halvings are enough for the widest span, from -1 to 255.
        for (int i = 0; i < 8; ++i) {
            if (std::abs(rPlane - lPlane) <= 1) break;
            // The ends are more than one apart here, so mPlane lies strictly between them. It
            // stays within 0 to 254 even when lPlane is -1 or rPlane is 255.
            const int mPlane = static_cast<int>(std::floor((lPlane + rPlane) / 2.0));
            const Vec3 mid = setCoordinate(left, planes[mPlane], right, axis);
            const double midHue = hueOf(mid);
            if (areInCyclicOrder(leftHue, targetHue, midHue)) {
                right = mid;
                rPlane = mPlane;
            } else {
                left = mid;
                leftHue = midHue;
                lPlane = mPlane;
            }
        }
    }
    // The ends now differ by about one colour step at most on each searched channel, so their
    // midpoint stands for both.
    return {(left[0] + right[0]) / 2, (left[1] + right[1]) / 2, (left[2] + right[2]) / 2};
}

// 0 when the colour lies outside sRGB.
Argb findResultByJ(double hueRadians, double chroma, double y) {
    const ViewingConditions& vc = ViewingConditions::standard();
    // A starting guess for lightness: y = 18.42 gives about 47.2 and y = 100 gives 110. The rounds
    // below correct it.
    double j = std::sqrt(y) * 11.0;
    // Depends only on the viewing conditions and, for p1, on the hue, so it is worked out once
    // before the rounds.
    const double tInnerCoeff = 1 / std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    const double eHue = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double hSin = std::sin(hueRadians), hCos = std::cos(hueRadians);
    for (int round = 0; round < 5; ++round) {
        const double jNormalized = j / 100.0;
        // Guards the division by the root of J; with no chroma or no lightness the colour is grey.
        const double alpha = chroma == 0.0 || j == 0.0 ? 0.0 : chroma / std::sqrt(jNormalized);
        const double t = std::pow(alpha * tInnerCoeff, 1.0 / 0.9);
        // Reverses the lightness formula in Hct::fromArgb, where J is 100 * (ac / aw)^(c * z).
        const double ac = vc.aw * std::pow(jNormalized, 1.0 / vc.c / vc.z);
        const double p2 = ac / vc.nbb;
        // The distance from grey in the a, b plane that produces t at this hue; the cosine and
        // sine below split it into a and b.
        const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11 * t * hCos + 108.0 * t * hSin);
        const double a = gamma * hCos, b = gamma * hSin;
        // These three lines invert the sums for p2, a and b in Hct::fromArgb, so the coefficients
        // there and here must change together.
        const double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
        const double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
        const double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
        const Vec3 scaled{inverseChromaticAdaptation(rA), inverseChromaticAdaptation(gA), inverseChromaticAdaptation(bA)};
        const Vec3 linrgb = multiply(scaled, linrgbFromScaledDiscount());
        // A negative channel means no sRGB colour has this hue and chroma at the current
        // lightness. Returning 0 sends Hct::solve to the gamut's edge.
        if (linrgb[0] < 0 || linrgb[1] < 0 || linrgb[2] < 0) return 0;
        const double fnj = kYFromLinrgb[0] * linrgb[0] + kYFromLinrgb[1] * linrgb[1] + kYFromLinrgb[2] * linrgb[2];
        if (fnj <= 0) return 0;
        // The last round is accepted without meeting the tolerance, so round 4 returns in every
        // case.
        if (round == 4 || std::abs(fnj - y) < 0.002) {
            if (linrgb[0] > 100.01 || linrgb[1] > 100.01 || linrgb[2] > 100.01) return 0;
            return argbFromLinrgb(linrgb);
        }
        // A Newton step. Luminance grows roughly with the square of J, so its slope is taken as 2
        // * fnj / j instead of being computed.
        j = j - (fnj - y) * j / (2 * fnj);
    }
    return 0;
}

}  // namespace

// Tone depends on luminance alone, which is why solve can fix y before it looks at hue and chroma.
double lstarFromArgb(Argb argb) {
    const Vec3 lin = linrgbOf(argb);
    const double y = kYFromLinrgb[0] * lin[0] + kYFromLinrgb[1] * lin[1] + kYFromLinrgb[2] * lin[2];
    return 116.0 * labF(y / 100.0) - 16.0;
}

Argb argbFromLstar(double lstar) {
    const int c = delinearized(yFromLstar(lstar));
    return argbFromRgb(c, c, c);
}

Hct Hct::fromArgb(Argb argb) {
    const ViewingConditions& vc = ViewingConditions::standard();
    const Vec3 xyz = multiply(linrgbOf(argb), kXyzFromLinrgb);
    const Vec3 cone = multiply(xyz, kCam16RgbFromXyz);
    Vec3 adapted{};
    for (int i = 0; i < 3; ++i) {
        const double d = vc.rgbD[i] * cone[i];
        // The same compression as chromaticAdaptation, but with fl / 100 applied here, because
        // these cones come from the plain matrices and not the scaled one.
        const double af = std::pow(vc.fl * std::abs(d) / 100.0, 0.42);
        adapted[i] = signum(d) * 400.0 * af / (af + 27.13);
    }
    const double a = (11.0 * adapted[0] + -12.0 * adapted[1] + adapted[2]) / 11.0;
    const double b = (adapted[0] + adapted[1] - 2.0 * adapted[2]) / 9.0;
    const double u = (20.0 * adapted[0] + 20.0 * adapted[1] + 21.0 * adapted[2]) / 20.0;
    const double p2 = (40.0 * adapted[0] + 20.0 * adapted[1] + adapted[2]) / 20.0;
    const double hue = sanitizeDegrees(std::atan2(b, a) * 180.0 / kPi);
    const double ac = p2 * vc.nbb;
    // Lightness relative to white: ac equals aw for white, which gives 100.
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    const double huePrime = hue < 20.14 ? hue + 360 : hue;
    const double eHue = 0.25 * (std::cos(huePrime * kPi / 180.0 + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    // findResultByJ divides chroma by the same root of J to get alpha back.
    return Hct{hue, alpha * std::sqrt(j / 100.0), lstarFromArgb(argb)};
}

Argb Hct::solve(double hue, double chroma, double tone) {
    // Without chroma, or at black or white, only a grey is possible and the hue has no effect.
    // Leaving early also keeps y above zero for the solver.
    if (chroma < 0.0001 || tone < 0.0001 || tone > 99.9999) return argbFromLstar(tone);
    const double hueRadians = sanitizeDegrees(hue) * kPi / 180.0;
    const double y = yFromLstar(tone);
    // Any nonzero result is a finished colour. Otherwise the chroma is given up, while hue and
    // luminance are kept as closely as the gamut's edge allows.
    if (const Argb exact = findResultByJ(hueRadians, chroma, y)) return exact;
    return argbFromLinrgb(bisectToLimit(y, hueRadians));
}

// Drops the tone, which is chosen later for each role.
TonalPalette TonalPalette::fromArgb(Argb argb) {
    const Hct hct = Hct::fromArgb(argb);
    return {hct.hue, hct.chroma};
}

SchemeColors tonalSpotDark(Argb seed) {
    // Only the seed's hue is used. Its chroma and tone are ignored, so a pale and a vivid seed of
    // equal hue give the same scheme.
    const double hue = Hct::fromArgb(seed).hue;
    // The hue is wrapped after the shift: 320 + 60 becomes 20.
    const TonalPalette primary(hue, 36.0), secondary(hue, 16.0), tertiary(sanitizeDegrees(hue + 60.0), 24.0);
    // The neutrals keep a faint tint of the seed, while error has a fixed hue and looks the same
    // for each seed.
    const TonalPalette neutral(hue, 6.0), neutralVariant(hue, 8.0), error(25.0, 84.0);
    SchemeColors s{};
    // The accent families share one pattern: 80 for the colour, 20 for content on it, 30 for its
    // container and 90 for content on that. The distance in tone provides the contrast.
    s.primary = primary.tone(80);
    s.onPrimary = primary.tone(20);
    s.primaryContainer = primary.tone(30);
    s.onPrimaryContainer = primary.tone(90);
    s.inversePrimary = primary.tone(40);
    s.secondary = secondary.tone(80);
    s.onSecondary = secondary.tone(20);
    s.secondaryContainer = secondary.tone(30);
    s.onSecondaryContainer = secondary.tone(90);
    s.tertiary = tertiary.tone(80);
    s.onTertiary = tertiary.tone(20);
    s.tertiaryContainer = tertiary.tone(30);
    s.onTertiaryContainer = tertiary.tone(90);
    s.error = error.tone(80);
    s.onError = error.tone(20);
    s.errorContainer = error.tone(30);
    s.onErrorContainer = error.tone(90);
    s.surface = neutral.tone(6);
    s.onSurface = neutral.tone(90);
    s.surfaceVariant = neutralVariant.tone(30);
    s.onSurfaceVariant = neutralVariant.tone(80);
    // Container tones rise from 4 to 22 around the surface's 6, so higher layers look lighter on
    // the dark background.
    s.surfaceContainerLowest = neutral.tone(4);
    s.surfaceContainerLow = neutral.tone(10);
    s.surfaceContainer = neutral.tone(12);
    s.surfaceContainerHigh = neutral.tone(17);
    s.surfaceContainerHighest = neutral.tone(22);
    s.outline = neutralVariant.tone(60);
    s.outlineVariant = neutralVariant.tone(30);
    s.shadow = neutral.tone(0);
    s.scrim = neutral.tone(0);
    s.inverseSurface = neutral.tone(90);
    s.onInverseSurface = neutral.tone(20);
    return s;
}

}  // namespace sorvane::material
