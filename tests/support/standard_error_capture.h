#pragma once

#include <QByteArray>
#include <QTemporaryFile>

// Sends the process's standard error to a temporary file while it lives, so
// that a test can read what a real writer put there; puts it back after.
class StandardErrorCapture {
public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // What was written so far.
    QByteArray text();

private:
    QTemporaryFile file_;
    int saved_ = -1;
};
