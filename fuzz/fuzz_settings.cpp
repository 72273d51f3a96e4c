#include "Melatonin.h"
#include "Options.h"

#include <cstdlib>

// Any bytes either decode to a whole record that survives another round trip, or to nothing.
template <typename Record>
void checkRoundTrip(const QByteArray& bytes)
{
    const auto record = Record::fromJson(bytes);
    if (record && Record::fromJson(record->toJson()) != record)
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    checkRoundTrip<CaffeinateOptions>(bytes);
    checkRoundTrip<MelatoninOptions>(bytes);
    return 0;
}
