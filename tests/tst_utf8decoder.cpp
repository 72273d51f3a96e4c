/*
 * Feeds Utf8Decoder byte pieces that cut characters apart and checks that the joined text is the
 * same as if they had come whole. Bytes of an unfinished character wait for the next decode();
 * finish() gives up on them and makes the decoder ready for a new stream.
 */
#include "platform/Utf8Decoder.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class Utf8DecoderTest : public QObject {
    Q_OBJECT

private slots:
    void decodesAStreamInPieces_data();
    void decodesAStreamInPieces();
};

void Utf8DecoderTest::decodesAStreamInPieces_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    // What the decode() calls give together; the next column is only what finish() adds.
    QTest::addColumn<QString>("beforeTheEnd");
    QTest::addColumn<QString>("atTheEnd");

    QTest::newRow("plain text") << QList<QByteArray> {"ok\n"} << u"ok\n"_s << QString();
    QTest::newRow("two-byte character split")
        << QList<QByteArray> {"ok \303", "\244\n"} << u"ok \u00e4\n"_s << QString();
    QTest::newRow("three-byte character split after two")
        << QList<QByteArray> {"\342\202", "\254"} << u"\u20ac"_s << QString();
    QTest::newRow("four-byte character in four pieces")
        << QList<QByteArray> {"\360", "\237", "\230", "\200!"} << u"\U0001F600!"_s << QString();
    QTest::newRow("invalid byte") << QList<QByteArray> {"a\377b"} << u"a\uFFFDb"_s << QString();
    // The first \244 completes the character, the second has no lead byte and becomes a
    // replacement of its own.
    QTest::newRow("stray continuation byte")
        << QList<QByteArray> {"\303\244\244"} << u"\u00e4\uFFFD"_s << QString();
    // A is no continuation byte, so the waiting lead byte is replaced, but A itself must not be
    // swallowed with it.
    QTest::newRow("split character cut short keeps what follows")
        << QList<QByteArray> {"\303", "AB"} << u"\uFFFDAB"_s << QString();
    QTest::newRow("split character cut short by a new one")
        << QList<QByteArray> {"\303", "\303\244"} << u"\uFFFD\u00e4"_s << QString();
    // The two bytes left over belong to one character and give one replacement, not two.
    QTest::newRow("incomplete at the end is one replacement")
        << QList<QByteArray> {"x\342\202"} << u"x"_s << u"\uFFFD"_s;
    QTest::newRow("incomplete lead alone at the end")
        << QList<QByteArray> {"\360"} << QString() << u"\uFFFD"_s;
    // The first piece has 1999 bytes: 999 whole characters and a lead byte that the second piece
    // completes.
    QTest::newRow("long run of split characters")
        << QList<QByteArray> {QByteArray("\303\244").repeated(1000).chopped(1), "\244"}
        << u"\u00e4"_s.repeated(1000) << QString();
}

void Utf8DecoderTest::decodesAStreamInPieces()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QString, beforeTheEnd);
    QFETCH(QString, atTheEnd);

    Utf8Decoder decoder;
    QString text;
    for (const QByteArray& piece : pieces)
        text += decoder.decode(piece);
    // Compared before finish(), so text held back too long shows up as missing here.
    QCOMPARE(text, beforeTheEnd);
    QCOMPARE(decoder.finish(), atTheEnd);
    // After the end the decoder starts afresh.
    QCOMPARE(decoder.decode("\303\244"), u"\u00e4"_s);
}

QTEST_GUILESS_MAIN(Utf8DecoderTest)
#include "tst_utf8decoder.moc"
