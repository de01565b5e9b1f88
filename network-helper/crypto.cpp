/*
 * Wraps OpenSSL in the primitives of a WireGuard-style handshake and transport: X25519 keys,
 * BLAKE2s hashing, MAC and key derivation, and ChaCha20-Poly1305 sealing. The one-shot functions
 * share aeadRaw and differ in how they build the key and nonce, while TransportCipher keeps one
 * keyed context for many packets. Sealed data is the ciphertext followed by a 16-byte tag, so
 * output buffers for sealing need n + 16 bytes, and the length passed for opening includes the
 * tag.
 */
#include "crypto.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cstring>
#include <ctime>
#include <stdexcept>

namespace sorvane::nethelper::wg {

namespace {

// Four zero bytes, then the counter in little-endian order: 258 gives 2 in n[4] and 1 in n[5].
void nonce12(uint8_t n[12], uint64_t counter)
{
    std::memset(n, 0, 4);
    for (int i = 0; i < 8; ++i)
        n[4 + i] = uint8_t(counter >> (8 * i));
}

// Opening writes plaintext to `out` before the tag has been checked, so a caller must discard
// `out` when the result is false.
bool aeadRaw(bool enc, uint8_t* out, const uint8_t key[32], const uint8_t nonce[12], const uint8_t* in, size_t n,
             const uint8_t* aad, size_t aadLen)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    bool ok = EVP_CipherInit_ex(ctx, EVP_chacha20_poly1305(), nullptr, key, nonce, enc ? 1 : 0) == 1;
    if (!enc) {
        // Input shorter than a tag must stop here, since the unsigned subtraction below would wrap
        // round. After it, n is the text length and in + n points to the tag.
        if (n < 16) {
            EVP_CIPHER_CTX_free(ctx);
            return false;
        }
        n -= 16;
        ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_TAG, 16, const_cast<uint8_t*>(in + n)) == 1;
    }
    // A null output marks these bytes as authenticated only. They have to go in before the text.
    if (aadLen)
        ok = ok && EVP_CipherUpdate(ctx, nullptr, &len, aad, int(aadLen)) == 1;
    if (n)
        ok = ok && EVP_CipherUpdate(ctx, out, &len, in, int(n)) == 1;
    // When opening, this is the step that compares the tags. When sealing, it completes the tag,
    // which can be fetched only afterwards.
    ok = ok && EVP_CipherFinal_ex(ctx, out + n, &len) == 1;
    if (enc)
        ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, 16, out + n) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}

uint32_t rotl(uint32_t v, int c)
{
    return (v << c) | (v >> (32 - c));
}

// Derives a one-time subkey from the key and 16 nonce bytes, which is how the 24-byte nonces of
// xaeadSeal and xaeadOpen are supported. Unlike a ChaCha20 block, the starting state isn't added
// back at the end, and only the first and last four words are output.
void hchacha20(uint8_t out[32], const uint8_t key[32], const uint8_t nonce[16])
{
    uint32_t x[16] = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};
    auto le = [](const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; };
    for (int i = 0; i < 8; ++i)
        x[4 + i] = le(key + 4 * i);
    for (int i = 0; i < 4; ++i)
        x[12 + i] = le(nonce + 4 * i);
    auto qr = [&](int a, int b, int c, int d) {
        x[a] += x[b]; x[d] = rotl(x[d] ^ x[a], 16);
        x[c] += x[d]; x[b] = rotl(x[b] ^ x[c], 12);
        x[a] += x[b]; x[d] = rotl(x[d] ^ x[a], 8);
        x[c] += x[d]; x[b] = rotl(x[b] ^ x[c], 7);
    };
    for (int i = 0; i < 10; ++i) {
        // The first four calls mix the columns and the next four the diagonals, so ten passes make
        // twenty rounds.
        qr(0, 4, 8, 12); qr(1, 5, 9, 13); qr(2, 6, 10, 14); qr(3, 7, 11, 15);
        qr(0, 5, 10, 15); qr(1, 6, 11, 12); qr(2, 7, 8, 13); qr(3, 4, 9, 14);
    }
    const int idx[8] = {0, 1, 2, 3, 12, 13, 14, 15};
    for (int i = 0; i < 8; ++i)
        for (int b = 0; b < 4; ++b)
            out[4 * i + b] = uint8_t(x[idx[i]] >> (8 * b));
}

EVP_PKEY* privateKey(const Key& priv)
{
    return EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, priv.data(), 32);
}

}  // namespace

// Throws instead of returning, so no caller can go on with a buffer that wasn't filled.
void randomBytes(void* out, size_t n)
{
    if (RAND_bytes(static_cast<unsigned char*>(out), int(n)) != 1)
        throw std::runtime_error("no randomness");
}

void generatePrivate(Key& priv)
{
    randomBytes(priv.data(), 32);
    // X25519 clamping: the low three bits are cleared, the top bit is cleared and the one below it
    // set. A last byte of 255 becomes 127, and 0 becomes 64.
    priv[0] &= 248;
    priv[31] = (priv[31] & 127) | 64;
}

void publicFromPrivate(const Key& priv, Key& pub)
{
    EVP_PKEY* k = privateKey(priv);
    size_t len = 32;
    EVP_PKEY_get_raw_public_key(k, pub.data(), &len);
    EVP_PKEY_free(k);
}

bool dh(const Key& priv, const Key& pub, Key& out)
{
    EVP_PKEY* k = privateKey(priv);
    EVP_PKEY* p = EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, pub.data(), 32);
    bool ok = false;
    if (k && p) {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(k, nullptr);
        size_t len = 32;
        ok = EVP_PKEY_derive_init(ctx) == 1 && EVP_PKEY_derive_set_peer(ctx, p) == 1
             && EVP_PKEY_derive(ctx, out.data(), &len) == 1 && len == 32;
        EVP_PKEY_CTX_free(ctx);
    }
    EVP_PKEY_free(k);
    EVP_PKEY_free(p);
    if (ok) {
        // A peer key of small order yields an all-zero secret that doesn't depend on our private
        // key, so it counts as failure. Every byte is combined without an early exit, so the
        // loop's length doesn't reveal where a non-zero byte is.
        uint8_t acc = 0;
        for (uint8_t b : out)
            acc |= b;
        ok = acc != 0;
    }
    return ok;
}

// Hashes the parts as one run of bytes with no separators: "ab" with "c" equals "a" with "bc".
// Callers need parts whose lengths are unambiguous.
void hash(uint8_t out[32], const void* a, size_t an, const void* b, size_t bn, const void* c, size_t cn)
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_blake2s256(), nullptr);
    EVP_DigestUpdate(ctx, a, an);
    if (bn)
        EVP_DigestUpdate(ctx, b, bn);
    if (cn)
        EVP_DigestUpdate(ctx, c, cn);
    unsigned len = 32;
    EVP_DigestFinal_ex(ctx, out, &len);
    EVP_MD_CTX_free(ctx);
}

void mac16(uint8_t out[16], const uint8_t* key, size_t keyLen, const void* data, size_t n)
{
    // Fetched once and kept for the life of the process, because looking up an algorithm is costly
    // compared with a short MAC.
    static EVP_MAC* mac = EVP_MAC_fetch(nullptr, "BLAKE2SMAC", nullptr);
    EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
    // The output size is an input to BLAKE2 itself, so this result isn't the first half of a
    // 32-byte MAC.
    size_t size = 16;
    OSSL_PARAM params[] = {OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &size), OSSL_PARAM_construct_end()};
    EVP_MAC_init(ctx, key, keyLen, params);
    EVP_MAC_update(ctx, static_cast<const unsigned char*>(data), n);
    size_t outLen = 0;
    EVP_MAC_final(ctx, out, &outLen, 16);
    EVP_MAC_CTX_free(ctx);
}

// HKDF with BLAKE2s: the input is condensed into t0, then each output is an HMAC under t0 of the
// previous output and a block number. The key is read before out1 is written, so both may be the
// same buffer. A null out2 or out3 ends the chain early.
void kdf(uint8_t* out1, uint8_t* out2, uint8_t* out3, const uint8_t key[32], const void* input, size_t n)
{
    uint8_t t0[32], t[33];
    unsigned len = 32;
    HMAC(EVP_blake2s256(), key, 32, static_cast<const unsigned char*>(input), n, t0, &len);
    t[0] = 1;
    HMAC(EVP_blake2s256(), t0, 32, t, 1, t, &len);
    std::memcpy(out1, t, 32);
    if (!out2)
        return;
    // The first 32 bytes of t still hold the previous output, so only the block number has to be
    // added.
    t[32] = 2;
    HMAC(EVP_blake2s256(), t0, 32, t, 33, t, &len);
    std::memcpy(out2, t, 32);
    if (!out3)
        return;
    t[32] = 3;
    HMAC(EVP_blake2s256(), t0, 32, t, 33, t, &len);
    std::memcpy(out3, t, 32);
}

// A counter must not be used twice with the same key, since ChaCha20-Poly1305 loses its protection
// when a nonce repeats.
void aeadSeal(uint8_t* out, const uint8_t key[32], uint64_t counter, const uint8_t* plain, size_t n,
              const uint8_t* aad, size_t aadLen)
{
    uint8_t nonce[12];
    nonce12(nonce, counter);
    aeadRaw(true, out, key, nonce, plain, n, aad, aadLen);
}

bool aeadOpen(uint8_t* out, const uint8_t key[32], uint64_t counter, const uint8_t* sealed, size_t n,
              const uint8_t* aad, size_t aadLen)
{
    uint8_t nonce[12];
    nonce12(nonce, counter);
    return aeadRaw(false, out, key, nonce, sealed, n, aad, aadLen);
}

void xaeadSeal(uint8_t* out, const uint8_t key[32], const uint8_t nonce[24], const uint8_t* plain, size_t n,
               const uint8_t* aad, size_t aadLen)
{
    uint8_t sub[32], n12[12] = {0};
    hchacha20(sub, key, nonce);
    // The first 16 nonce bytes went into the subkey; the last 8 follow four zero bytes here.
    // xaeadOpen must split the nonce the same way.
    std::memcpy(n12 + 4, nonce + 16, 8);
    aeadRaw(true, out, sub, n12, plain, n, aad, aadLen);
}

bool xaeadOpen(uint8_t* out, const uint8_t key[32], const uint8_t nonce[24], const uint8_t* sealed, size_t n,
               const uint8_t* aad, size_t aadLen)
{
    uint8_t sub[32], n12[12] = {0};
    hchacha20(sub, key, nonce);
    std::memcpy(n12 + 4, nonce + 16, 8);
    return aeadRaw(false, out, sub, n12, sealed, n, aad, aadLen);
}

// Sets the cipher and key once, without a nonce. Each later call supplies only a nonce, which
// saves repeating the key setup for every packet.
TransportCipher::TransportCipher(const uint8_t key[32], bool encrypt) : ctx_(EVP_CIPHER_CTX_new())
{
    EVP_CipherInit_ex(ctx_, EVP_chacha20_poly1305(), nullptr, key, nullptr, encrypt ? 1 : 0);
}

TransportCipher::~TransportCipher()
{
    EVP_CIPHER_CTX_free(ctx_);
}

void TransportCipher::seal(uint8_t* out, uint64_t counter, const uint8_t* in, size_t n)
{
    // The context carries the nonce and running state of one message, so calls from several
    // threads must take turns.
    std::lock_guard l(mu_);
    uint8_t nonce[12];
    nonce12(nonce, counter);
    int len = 0;
    EVP_CipherInit_ex(ctx_, nullptr, nullptr, nullptr, nonce, 1);
    if (n)
        EVP_CipherUpdate(ctx_, out, &len, in, int(n));
    EVP_CipherFinal_ex(ctx_, out + n, &len);
    EVP_CIPHER_CTX_ctrl(ctx_, EVP_CTRL_AEAD_GET_TAG, 16, out + n);
}

bool TransportCipher::open(uint8_t* out, uint64_t counter, const uint8_t* in, size_t n)
{
    if (n < 16)
        return false;
    std::lock_guard l(mu_);
    uint8_t nonce[12];
    nonce12(nonce, counter);
    int len = 0;
    n -= 16;
    bool ok = EVP_CipherInit_ex(ctx_, nullptr, nullptr, nullptr, nonce, 0) == 1
              && EVP_CIPHER_CTX_ctrl(ctx_, EVP_CTRL_AEAD_SET_TAG, 16, const_cast<uint8_t*>(in + n)) == 1;
    if (n)
        ok = ok && EVP_CipherUpdate(ctx_, out, &len, in, int(n)) == 1;
    return ok && EVP_CipherFinal_ex(ctx_, out + n, &len) == 1;
}

// Both fields are big-endian, so comparing two stamps byte by byte orders them by time.
void tai64n(uint8_t out[12])
{
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    uint64_t s = 0x400000000000000aULL + uint64_t(ts.tv_sec);
    for (int i = 0; i < 8; ++i)
        out[i] = uint8_t(s >> (56 - 8 * i));
    uint32_t ns = uint32_t(ts.tv_nsec);
    for (int i = 0; i < 4; ++i)
        out[8 + i] = uint8_t(ns >> (24 - 8 * i));
}

std::string toHex(const uint8_t* b, size_t n)
{
    static const char* d = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += d[b[i] >> 4];
        s += d[b[i] & 15];
    }
    return s;
}

// The text must have exactly 2 * n digits of either case; "3f" gives 3 << 4 | 15 = 63. On a bad
// digit, the bytes before it have already been written to `out`.
bool fromHex(const std::string& s, uint8_t* out, size_t n)
{
    if (s.size() != 2 * n)
        return false;
    auto v = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < n; ++i) {
        int hi = v(s[2 * i]), lo = v(s[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out[i] = uint8_t(hi << 4 | lo);
    }
    return true;
}

}  // namespace sorvane::nethelper::wg
