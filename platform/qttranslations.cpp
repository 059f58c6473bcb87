/*
 * Installs Qt's base translations for the default locale, if found.
 */
#include "qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

void LoadQtTranslations()
{
    // Parented to the application because installTranslator takes no ownership and the translator
    // must outlive this call.
    auto *translator = new QTranslator(QCoreApplication::instance());
    // A German locale, for example, finds qtbase_de.qm.
    if (translator->load(QLocale(), u"qtbase"_s, u"_"_s,
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}
