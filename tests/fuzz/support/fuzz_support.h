#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>

// Every fuzz target defines these two, as libFuzzer calls them: the first
// once per process, the second once per input.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

// Makes the application object once per process: headless, with HOME and
// XDG_CONFIG_HOME in a temporary folder and the system log silenced (a fuzz
// run would write millions of lines).
void StartApplication();

// Runs `cleanup` when the process exits normally (the input runner's way
// out; libFuzzer ends without exit handlers), before the application object
// and the temporary home go: what a target made once is deleted there, so
// that the leak checker sees nothing of it.
void AtExit(std::function<void()> cleanup);

// The temporary home folder that StartApplication made.
QString Home();

QByteArray Bytes(const uint8_t* data, size_t size);

// Replaces the file with the bytes, making its folder. Aborts when it cannot:
// a run that cannot lay down its input tests nothing.
void WriteInput(const QString& path, const QByteArray& bytes);

} // namespace fuzz
