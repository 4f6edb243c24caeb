// Bookmark data: the path it holds.

#include "platform/linux/recent_items/bookmark_reader.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::linux_impl::ReadBookmarkPath(fuzz::Bytes(data, size));
    return 0;
}
