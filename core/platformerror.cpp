/*
 * Compares only the last character: 'a' sorts above the period and gets one, '!' does not.
 */
#include "platformerror.h"

QString ErrorReportText(const QString &message)
{
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}
