// The dk-wire tool as a person runs it: UTF-8 in and out, the wire's code
// page in between.
#include "core/net/wire_codec.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

namespace {

struct Run {
    // code stays -1 when the tool could not be started.
    int code = -1;
    QString out;
};

// Starts dk-wire beside the test binary, writes input to its stdin, closes stdin and waits up to
// 10 s for it to finish.
Run dk_wire(const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/dk-wire"), args);
    if (!p.waitForStarted(5000))
        return {};
    p.write(input);
    // Closing the write channel delivers end of input; a tool reading stdin to the end would
    // otherwise wait for the full timeout.
    p.closeWriteChannel();
    p.waitForFinished(10000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

} // namespace

class TestDkWire : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encode_and_decode()
    {
        // The line includes an accented letter and the euro sign, so the round trip has to pass
        // through the wire code page both ways.
        const QString line = QStringLiteral("qz_user_login&SN^Jos\u00e9 \u20ac^`^`^1^");
        const Run enc = dk_wire({QStringLiteral("encode"), line});
        QCOMPARE(enc.code, 0);
        // The tool's encoding must equal the library's encode_request of the same line.
        QCOMPARE(enc.out.trimmed(), QString::fromLatin1(dk::encode_request(line)));
        const Run dec = dk_wire({QStringLiteral("decode")}, enc.out.toUtf8());
        QCOMPARE(dec.code, 0);
        QCOMPARE(dec.out, line + u'\n');
        // An argument that is not an encoded line must give a non-zero exit code.
        QVERIFY(dk_wire({QStringLiteral("decode"), QStringLiteral("@@@@")}).code != 0);
    }

    void stdin_lines_are_encoded_one_by_one()
    {
        // Two request lines on stdin must give exactly two encoded output lines.
        const Run r = dk_wire({QStringLiteral("encode")}, "qz_a&\nqz_b&\n");
        QCOMPARE(r.out.split(u'\n', Qt::SkipEmptyParts).size(), 2);
    }

    void split_and_records()
    {
        // split prints each line's fields as a JSON array. Empty fields are dropped, leading
        // blanks go but trailing ones stay ("c  "), and a quote keeps "o'neil&z" as one field.
        Run r = dk_wire({QStringLiteral("split")}, "qz_x&a^b&&c  & d\nqz_y&o'neil&z\n");
        QCOMPARE(r.out, QStringLiteral("[\"qz_x\",\"a\",\"b\",\"c  \",\"d\"]\n[\"qz_y\",\"o'neil&z\"]\n"));
        // --sep swaps in other separators; "`" then stays as an ordinary field.
        r = dk_wire({QStringLiteral("split"), QStringLiteral("--sep"), QStringLiteral("~")}, "anna~`~r5\n");
        QCOMPARE(r.out, QStringLiteral("[\"anna\",\"`\",\"r5\"]\n"));
        // records N prints the contents of {1}..{/1} through {N}..{/N}.
        r = dk_wire({QStringLiteral("records"), QStringLiteral("2"), QStringLiteral("{1}a~b{/1}{2}c{/2}")});
        QCOMPARE(r.out, QStringLiteral("[\"a~b\",\"c\"]\n"));
        // A count that is not a number is an error.
        QVERIFY(dk_wire({QStringLiteral("records"), QStringLiteral("x"), QStringLiteral("")}).code != 0);
    }
};

QTEST_GUILESS_MAIN(TestDkWire)
#include "test_dk_wire.moc"
