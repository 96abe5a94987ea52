// Page decoding on arbitrary bytes and an arbitrary Content-Type header, as
// a shop's server could send them.
#include "FuzzSupport.h"
#include "trial/PageFetcher.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

namespace {

constexpr size_t kMaxHeaderBytes = 128;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::startQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string header = input.ConsumeRandomLengthString(kMaxHeaderBytes);
    const std::string body = input.ConsumeRemainingBytesAsString();
    const QByteArray contentType(header.data(), static_cast<qsizetype>(header.size()));
    PageFetcher::decode(QByteArray(body.data(), static_cast<qsizetype>(body.size())), contentType);
    return 0;
}
