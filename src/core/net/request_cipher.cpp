#include "core/net/request_cipher.h"

#include <nettle/blowfish.h>
#include <nettle/ctr.h>

#include <cstring>
#include <stdexcept>

namespace dk {

struct BlowfishKey::Impl {
    blowfish_ctx ctx;
};

BlowfishKey::BlowfishKey(QByteArrayView key)
    : d(std::make_unique<Impl>())
{
    // A weak key only matters to Nettle's opinion, not to the cipher: the
    // schedule is computed either way, so the result is ignored.
    blowfish_set_key(&d->ctx, std::size_t(key.size()),
                     reinterpret_cast<const std::uint8_t *>(key.data()));
}

BlowfishKey::~BlowfishKey() = default;

std::array<std::uint8_t, 8> BlowfishKey::encrypt_block(const std::array<std::uint8_t, 8> &block) const
{
    std::array<std::uint8_t, 8> out{};
    blowfish_encrypt(&d->ctx, 8, out.data(), block.data());
    return out;
}

const void *BlowfishKey::nettle_context() const
{
    return &d->ctx;
}

const RequestCipher &RequestCipher::instance()
{
    static const RequestCipher cipher;
    return cipher;
}

RequestCipher::RequestCipher()
    : key_(QByteArrayView(kPassPhrase, 16))
{
    // The counter block holds the initial value little-endian, and the first
    // block of every line already uses the value incremented once (big-endian).
    for (int i = 0; i < 8; ++i)
        first_counter_[i] = std::uint8_t(kInitialCounter >> (8 * i));
    for (int i = 7; i >= 0; --i) {
        if (++first_counter_[i] != 0)
            break;
    }
}

void RequestCipher::apply(QByteArray &data) const
{
    apply(reinterpret_cast<std::uint8_t *>(data.data()), std::size_t(data.size()));
}

void RequestCipher::apply(std::uint8_t *data, std::size_t size) const
{
    // Nettle's CTR uses the counter, then increments it big-endian: starting
    // from the pre-incremented value gives exactly the increment-first rule.
    std::array<std::uint8_t, 8> counter = first_counter_;
    ctr_crypt(key_.nettle_context(), reinterpret_cast<nettle_cipher_func *>(&blowfish_encrypt),
              BLOWFISH_BLOCK_SIZE, counter.data(), size, data, data);
}

} // namespace dk
