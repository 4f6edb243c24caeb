#pragma once

#include <QString>
#include <stdexcept>

// Failures travel as exceptions that carry a message and an error number,
// as the framework's runtime errors do.
class MoxelError : public std::runtime_error {
public:
    explicit MoxelError(const QString& message, int errorNumber = 0)
        : std::runtime_error(message.toStdString()), message_(message), errorNumber_(errorNumber) {}

    const QString& message() const { return message_; }
    int errorNumber() const { return errorNumber_; }

private:
    QString message_;
    int errorNumber_;
};

// A reference that was needed held nothing.
class NilObjectError : public MoxelError { using MoxelError::MoxelError; };
// An object was not of the kind asked for.
class IllegalCastError : public MoxelError { using MoxelError::MoxelError; };
// A network request failed; the number is the URL-loading error code.
class NetworkError : public MoxelError { using MoxelError::MoxelError; };
// Reading or writing a file failed.
class IOError : public MoxelError { using MoxelError::MoxelError; };

// The message of any failure: a MoxelError's own, else what() read as UTF-8.
inline QString MessageOf(const std::exception& error)
{
    if (const auto* moxel = dynamic_cast<const MoxelError*>(&error))
        return moxel->message();
    return QString::fromUtf8(error.what());
}
