#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// An error raised by a platform operation. It ends the running handler; the application's
// event dispatch (TApplication::notify) or the entry routine reports it.
class EPlatformError : public std::exception
{
public:
    explicit EPlatformError(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The report's text: the message with a period added unless it already ends in one (or in
// another character that sorts at or before the period, as the Windows toolkit decided).
QString ErrorReportText(const QString &message);

// Shows the report: a modal box captioned with the application's title, an error icon and OK.
void ShowErrorReport(const QString &message);
