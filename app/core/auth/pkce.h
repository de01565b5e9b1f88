#pragma once

#include <QString>

// Proof key for code exchange (PKCE, method S256) and the random values of a sign-in attempt, all from
// the system's cryptographically secure random source.
namespace sorvane::pkce {

// 64 characters, each drawn uniformly from the 66 unreserved characters A-Z a-z 0-9 "-._~".
QString generateCodeVerifier();
// base64url of SHA-256 over the verifier's ASCII bytes, without "=" padding.
QString generateCodeChallenge(const QString& verifier);
// `length` characters drawn uniformly from A-Z a-z 0-9 "-_" (a per-flow state, for one).
QString randomUrlSafeString(int length);

}  // namespace sorvane::pkce
