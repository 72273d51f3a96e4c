#include "Utf8Decoder.h"

#include <unicode/ucnv.h>

namespace {

// One byte gives at most one UTF-16 unit; the bytes kept from the piece before may add two.
constexpr qsizetype carriedUnits = 4;

} // namespace

void Utf8Decoder::Close::operator()(UConverter* converter) const
{
    ucnv_close(converter);
}

Utf8Decoder::Utf8Decoder()
{
    // ICU keeps a split character between calls; Qt's own stateful decoder loses the byte after
    // an invalid one there.
    UErrorCode status = U_ZERO_ERROR;
    m_converter.reset(ucnv_open("UTF-8", &status));
    if (U_FAILURE(status))
        m_converter.reset();
}

Utf8Decoder::~Utf8Decoder() = default;

QString Utf8Decoder::decode(QByteArrayView bytes)
{
    return convert(bytes, false);
}

QString Utf8Decoder::finish()
{
    return convert({}, true);
}

QString Utf8Decoder::convert(QByteArrayView bytes, bool atEnd)
{
    // Without a converter (out of memory at the start) every piece is decoded on its own.
    if (!m_converter)
        return QString::fromUtf8(bytes);

    QString text(bytes.size() + carriedUnits, Qt::Uninitialized);
    // ICU wants a real address even for no bytes.
    const char* source = bytes.isEmpty() ? "" : bytes.data();
    const char* const sourceEnd = source + bytes.size();
    qsizetype written = 0;
    UErrorCode status = U_ZERO_ERROR;
    do {
        if (status == U_BUFFER_OVERFLOW_ERROR)
            text.resize(text.size() * 2);
        status = U_ZERO_ERROR;
        auto* const begin = reinterpret_cast<UChar*>(text.data());
        UChar* target = begin + written;
        ucnv_toUnicode(
            m_converter.get(), &target, begin + text.size(), &source, sourceEnd, nullptr, atEnd, &status);
        written = target - begin;
    } while (status == U_BUFFER_OVERFLOW_ERROR);
    text.truncate(written);
    return text;
}
