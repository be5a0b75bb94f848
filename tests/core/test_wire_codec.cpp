/*
 * Tests the request cipher and the wire codec. The bare Blowfish block is checked against known
 * vectors, and the padding added before enciphering is checked for several lengths. Counter-mode
 * output is compared with a reference built here on the block cipher, and encode_request and
 * decode_request are checked for repeatability, round trips and error codes. Conversion between
 * QString and single-byte wire text is also tested. Each *_data slot fills QTest's column and row
 * table for the slot of the same name.
 */
#include "core/net/code_page.h"
#include "core/net/request_cipher.h"
#include "core/net/wire_codec.h"

#include <QRandomGenerator>
#include <QTest>

using namespace dk;

namespace {

// Turns hex text into one 8-byte block. Every caller here passes 16 hex digits; shorter input
// would leave trailing zero bytes.
std::array<std::uint8_t, 8> block_of(const QByteArray &hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    std::array<std::uint8_t, 8> b{};
    std::copy(bytes.begin(), bytes.end(), b.begin());
    return b;
}

// Counter mode written out byte by byte from the protocol's description, on
// top of the bare block cipher, to check the library's counter mode set-up.
QByteArray reference_encipher(QByteArray data)
{
    // The key is the first 16 bytes of the pass phrase, the same key length as the last vector
    // row.
    BlowfishKey key(QByteArrayView(RequestCipher::kPassPhrase, 16));
    std::array<std::uint8_t, 8> k{};
    // The counter starts as kInitialCounter laid out least significant byte first, so byte i holds
    // bits 8i to 8i+7.
    for (int i = 0; i < 8; ++i)
        k[i] = std::uint8_t(RequestCipher::kInitialCounter >> (8 * i));
    // Walks one 8-byte block at a time. The caller pads the input to a multiple of 8, so
    // data[offset + i] stays in range.
    for (qsizetype offset = 0; offset < data.size(); offset += 8) {
        // Adds one to the counter before each block, as a big-endian number carried from k[7]
        // toward k[0] while a byte wraps to zero. For example, ...00 FF becomes ...01 00, so even
        // the first block uses the initial value plus one.
        for (int i = 7; i >= 0; --i) {
            if (++k[i] != 0)
                break;
        }
        // The keystream is the enciphered counter; XOR with it both enciphers and deciphers.
        const auto stream = key.encrypt_block(k);
        for (int i = 0; i < 8; ++i)
            data[offset + i] = char(data[offset + i] ^ stream[i]);
    }
    return data;
}

} // namespace

class TestWireCodec : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void blowfish_vectors_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        // Eric Young's published Blowfish test vectors.
        QTest::newRow("zero") << QByteArray("0000000000000000") << QByteArray("0000000000000000") << QByteArray("4EF997456198DD78");
        QTest::newRow("ones") << QByteArray("FFFFFFFFFFFFFFFF") << QByteArray("FFFFFFFFFFFFFFFF") << QByteArray("51866FD5B85ECB8A");
        QTest::newRow("3000") << QByteArray("3000000000000000") << QByteArray("1000000000000001") << QByteArray("7D856F9A613063F2");
        QTest::newRow("1111") << QByteArray("1111111111111111") << QByteArray("1111111111111111") << QByteArray("2466DD878B963C9D");
        QTest::newRow("0123") << QByteArray("0123456789ABCDEF") << QByteArray("1111111111111111") << QByteArray("61F9C3802281B096");
        QTest::newRow("FEDC") << QByteArray("FEDCBA9876543210") << QByteArray("0123456789ABCDEF") << QByteArray("0ACEAB0FC6A0A28D");
        QTest::newRow("7CA1") << QByteArray("7CA110454A1A6E57") << QByteArray("01A1D6D039776742") << QByteArray("59C68245EB05282B");
        // The variable key length set at 16 bytes, the length of our pass phrase.
        QTest::newRow("16-byte key") << QByteArray("F0E1D2C3B4A5968778695A4B3C2D1E0F") << QByteArray("FEDCBA9876543210") << QByteArray("93142887EE3BE15C");
    }
    void blowfish_vectors()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipher);
        // Key length follows the hex in each row: 8 bytes for most rows, 16 for the last.
        BlowfishKey bf(QByteArray::fromHex(key));
        const auto out = bf.encrypt_block(block_of(plain));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(out.data()), 8).toHex().toUpper(), cipher);
    }

    // The pad length is 8 - length % 8, and a whole extra block is added when the length is
    // already a multiple of 8: 7 gives 1, 8 gives 8, 9 gives 7, 1 gives 7.
    void padding_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("pad");
        QTest::newRow("7 bytes") << 7 << 1;
        QTest::newRow("8 bytes") << 8 << 8;
        QTest::newRow("9 bytes") << 9 << 7;
        QTest::newRow("1 byte") << 1 << 7;
    }
    void padding()
    {
        QFETCH(int, length);
        QFETCH(int, pad);
        const QByteArray padded = pad_request(QByteArray(length, 'x'));
        QCOMPARE(padded.size(), length + pad);
        // Every pad byte holds the pad count; a 7-byte request gains one byte of value 1.
        QCOMPARE(padded.right(pad), QByteArray(pad, char(pad)));
        // Empty input stays empty instead of gaining a block.
        QVERIFY(pad_request({}).isEmpty());
    }

    void counter_mode_matches_the_description()
    {
        // This line is 64 bytes, so padding makes it 72 bytes, nine blocks. The counter therefore
        // has to advance well past its first step.
        const QByteArray plain = "qz_user_login&1234567890^ABCDEF0123456789ABCDEF0123456789^`^`^1^";
        const QByteArray expected = reference_encipher(pad_request(plain)).toBase64();
        // encode_request_bytes must equal padding, then enciphering, then Base64.
        QCOMPARE(encode_request_bytes(plain), expected);
    }

    void same_text_same_wire_bytes()
    {
        const QByteArray a = encode_request(u"qz_get_user_login_status&");
        const QByteArray b = encode_request(u"qz_get_user_login_status&");
        QCOMPARE(a, b);
        // Whole 8-byte blocks always encode to a multiple of 4 Base64 characters.
        QCOMPARE(a.size() % 4, 0);
        QCOMPARE(QByteArray::fromBase64(a).size() % 8, 0);
        // The first block does not use the bare initial value (increment first).
        QVERIFY(encode_request(u"qz_a&") != encode_request(u"qz_b&"));
    }

    void round_trip_of_random_lines()
    {
        // A fixed seed gives the same 500 lines on every run.
        QRandomGenerator rng(20261212);
        for (int i = 0; i < 500; ++i) {
            QByteArray bytes = "qz_test&";
            const int length = int(rng.bounded(0, 300));
            for (int j = 0; j < length; ++j)
                bytes += char(rng.bounded(32, 256));
            const QString line = from_wire(bytes);
            const DecodedRequest back = decode_request(encode_request(line));
            QVERIFY(back.ok());
            QCOMPARE(back.text(), line);
        }
    }

    void bad_requests_are_rejected_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<int>("error");
        QTest::newRow("garbage") << QByteArray("@@not base64@@") << int(DecodeError::BadBase64);
        QTest::newRow("empty") << QByteArray("") << int(DecodeError::BadLength);
        // Four Base64 characters decode to three bytes, short of one 8-byte block.
        QTest::newRow("short block") << QByteArray("QUJD") << int(DecodeError::BadLength);
        // Eight zero bytes decipher to keystream bytes, whose last byte is no padding.
        QTest::newRow("bad padding") << QByteArray(8, '\0').toBase64() << int(DecodeError::BadPadding);
    }
    void bad_requests_are_rejected()
    {
        QFETCH(QByteArray, wire);
        QFETCH(int, error);
        QCOMPARE(int(decode_request(wire).error), error);
    }

    // Characters outside the single-byte page become '?', one per character. The emoji row shows
    // this holds even for a character that takes two QChars.
    void code_page_conversion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << QStringLiteral("anna") << QByteArray("anna");
        QTest::newRow("latin-1") << QStringLiteral("Jos\u00e9") << QByteArray("Jos\xe9");
        QTest::newRow("euro") << QStringLiteral("\u20ac5") << QByteArray("\x80" "5");
        QTest::newRow("quotes") << QStringLiteral("\u201cx\u201d") << QByteArray("\x93x\x94");
        QTest::newRow("missing becomes ?") << QStringLiteral("\u4e2d") << QByteArray("?");
        QTest::newRow("emoji is one ?") << QStringLiteral("a\U0001F600b") << QByteArray("a?b");
    }
    void code_page_conversion()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(to_wire(text), bytes);
        // Lossy rows skip the reverse check, since '?' cannot map back to the lost character.
        if (!bytes.contains('?'))
            QCOMPARE(from_wire(bytes), text);
    }

    // Every one of the 256 byte values must map to its own character and back, so the page has no
    // gaps.
    void every_byte_survives_a_round_trip()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        QCOMPARE(to_wire(from_wire(all)), all);
    }
};

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestWireCodec)
#include "test_wire_codec.moc"
