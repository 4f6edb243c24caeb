// Property lists, XML and binary, parsed as every reader parses them.

#include "platform/linux/property_lists/plist_file.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::linux_impl::ParsePropertyList(fuzz::Bytes(data, size));
    return 0;
}
