#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// An error raised by a platform operation. It ends the running handler; the application's
// event dispatch (TApplication::notify) or the entry routine reports it. `message` is the
// text the user is shown; `reason`, where there is one, is the system's own account of the
// failure (errno's text, say), kept for the report on the standard error.
class EPlatformError : public std::exception
{
public:
    explicit EPlatformError(QString message, QString reason = {})
        : m_message(std::move(message)), m_reason(std::move(reason)),
          m_utf8(m_message.toUtf8())
    {
    }
    const QString &message() const { return m_message; }
    const QString &reason() const { return m_reason; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QString m_reason;
    QByteArray m_utf8;
};

// The report's text: the message with a period added unless it already ends in one (or in
// another character that sorts at or before the period, as the Windows toolkit decided).
QString ErrorReportText(const QString &message);
