#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <memory>

namespace dk {

// Blowfish with an arbitrary key, for the published test vectors and for the
// request cipher below. Byte convention: each 32-bit half big-endian.
class BlowfishKey {
public:
    explicit BlowfishKey(QByteArrayView key);
    ~BlowfishKey();
    BlowfishKey(const BlowfishKey &) = delete;
    BlowfishKey &operator=(const BlowfishKey &) = delete;

    std::array<std::uint8_t, 8> encrypt_block(const std::array<std::uint8_t, 8> &block) const;
    const void *nettle_context() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The request cipher: Blowfish under the fixed pass phrase, in counter mode
// starting from the fixed initial value for every line. The key schedule is
// computed once for the process; the counter never survives a line.
class RequestCipher {
public:
    static const RequestCipher &instance();

    // XORs the keystream of one line onto data (length a multiple of 8).
    // The same call deciphers, since counter mode is its own inverse.
    void apply(QByteArray &data) const;
    void apply(std::uint8_t *data, std::size_t size) const;

    static constexpr const char *kPassPhrase = "Kp7wQ!r2Zd9mLx4A";
    static constexpr std::uint64_t kInitialCounter = 27041986;

private:
    RequestCipher();
    BlowfishKey key_;
    std::array<std::uint8_t, 8> first_counter_{};
};

} // namespace dk
