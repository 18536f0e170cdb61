/*
 * While an OutcomeLanguage exists with English asked for, EN.qm is installed as an application
 * translator; the destructor removes it again. The translator answers only for TransferWording's
 * context.
 */
#include "outcomelanguage.h"

#include "appsettings.h"

#include <QCoreApplication>
#include <cstring>

namespace {

constexpr int EveryNumberRun = 1000;

} // namespace

OutcomeLanguage::OutcomeLanguage(int language)
{
    // Without EN.qm beside the program the outcomes come in the source texts.
    if (language == SettingsLanguage::English
        && m_translator.load(QStringLiteral("EN.qm"), QCoreApplication::applicationDirPath()))
        m_installed = QCoreApplication::installTranslator(&m_translator);
}

OutcomeLanguage::~OutcomeLanguage()
{
    // Only a translator that was actually installed is removed, which also covers the case where
    // EN.qm failed to load.
    if (m_installed)
        QCoreApplication::removeTranslator(&m_translator);
}

QString OutcomeLanguage::WordingTranslator::translate(
    const char *context, const char *sourceText, const char *disambiguation, int n) const
{
    // Any other context gets a null string, which Qt treats as no translation, so those texts keep
    // their source wording.
    if (std::strcmp(context, TransferWording::kContext) != 0)
        return QString();
    return QTranslator::translate(context, sourceText, disambiguation, n);
}

TransferWording cliWording(int timeoutMs)
{
    return TransferWording(timeoutMs, EveryNumberRun);
}
