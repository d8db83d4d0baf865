#pragma once

#include <QString>
#include <stdexcept>

namespace qeromux {

// The conversion error of a text that should hold a whole number. Handlers
// let it propagate to the general error report, which shows message().
class ConvertError : public std::runtime_error
{
public:
    explicit ConvertError(const QString &text)
        : std::runtime_error(text.toStdString()), m_message(text) {}
    const QString &message() const { return m_message; }

    static ConvertError notAnInteger(const QString &field)
    {
        return ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(field));
    }

private:
    QString m_message;
};

// Text to integer as the whole program reads numbers: optional leading blanks,
// an optional sign, then decimal digits (or "$"/"0x" hex). Throws ConvertError.
int strToInt(const QString &text);

} // namespace qeromux
