#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>

struct UConverter;

// Decodes UTF-8 that arrives in pieces, as a pipe delivers it: a character split between two
// pieces stays one character. Invalid bytes become U+FFFD, and so does a character that is
// still incomplete when the stream ends.
class Utf8Decoder {
public:
    Utf8Decoder();
    ~Utf8Decoder();
    Utf8Decoder(const Utf8Decoder&) = delete;
    Utf8Decoder& operator=(const Utf8Decoder&) = delete;

    // The text of the complete characters so far; the start of a split one waits.
    QString decode(QByteArrayView bytes);
    // The end of the stream: what waits becomes one U+FFFD.
    QString finish();

private:
    QString convert(QByteArrayView bytes, bool atEnd);

    struct Close {
        void operator()(UConverter* converter) const;
    };
    std::unique_ptr<UConverter, Close> m_converter;
};
