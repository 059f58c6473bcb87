#pragma once

#include <QString>

class EPlatformError;

// Shows the report: a modal box captioned with the application's title, an error icon, OK,
// and ErrorReportText(message).
void ShowErrorReport(const QString &message);

// Reports `error` as above; its reason, when it has one, goes to the standard error beside
// the message, so that the box keeps the program's own words and nothing of the cause is lost.
// A `note` (what became of the text) stands under the message, and goes to the standard error.
void ShowErrorReport(const EPlatformError &error, const QString &note = {});
