#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace sorvane::nethelper::wg {

using Key = std::array<uint8_t, 32>;

void randomBytes(void* out, size_t n);
void generatePrivate(Key& priv);
void publicFromPrivate(const Key& priv, Key& pub);
// false when the shared secret is all zeros (a low-order point)
bool dh(const Key& priv, const Key& pub, Key& out);

// BLAKE2s-256 over the concatenation of up to three pieces.
void hash(uint8_t out[32], const void* a, size_t an, const void* b = nullptr, size_t bn = 0,
          const void* c = nullptr, size_t cn = 0);
// Keyed BLAKE2s with a 16-byte output.
void mac16(uint8_t out[16], const uint8_t* key, size_t keyLen, const void* data, size_t n);
// HKDF over HMAC-BLAKE2s: writes `outputs` 32-byte keys.
void kdf(uint8_t* out1, uint8_t* out2, uint8_t* out3, const uint8_t key[32], const void* input, size_t n);

// ChaCha20-Poly1305 with the protocol's 64-bit little-endian counter nonce.
void aeadSeal(uint8_t* out, const uint8_t key[32], uint64_t counter, const uint8_t* plain, size_t n,
              const uint8_t* aad, size_t aadLen);
bool aeadOpen(uint8_t* out, const uint8_t key[32], uint64_t counter, const uint8_t* sealed, size_t n,
              const uint8_t* aad, size_t aadLen);
// XChaCha20-Poly1305 with a 24-byte nonce (cookie replies).
void xaeadSeal(uint8_t* out, const uint8_t key[32], const uint8_t nonce[24], const uint8_t* plain, size_t n,
               const uint8_t* aad, size_t aadLen);
bool xaeadOpen(uint8_t* out, const uint8_t key[32], const uint8_t nonce[24], const uint8_t* sealed, size_t n,
               const uint8_t* aad, size_t aadLen);

// A transport key with its cipher context kept ready, for the per-packet path.
class TransportCipher {
public:
    explicit TransportCipher(const uint8_t key[32], bool encrypt);
    ~TransportCipher();
    TransportCipher(const TransportCipher&) = delete;
    TransportCipher& operator=(const TransportCipher&) = delete;
    // seal: `out` gets n + 16 bytes; open: `n` includes the tag, `out` gets n - 16 bytes
    void seal(uint8_t* out, uint64_t counter, const uint8_t* in, size_t n);
    bool open(uint8_t* out, uint64_t counter, const uint8_t* in, size_t n);

private:
    EVP_CIPHER_CTX* ctx_;
    std::mutex mu_;
};

void tai64n(uint8_t out[12]);
std::string toHex(const uint8_t* b, size_t n);
bool fromHex(const std::string& s, uint8_t* out, size_t n);

}  // namespace sorvane::nethelper::wg
