#pragma once

// htz-cli words the outcome of an exchange as the window does (TransferWording), in the language
// HTZ-710 would show: English unless the system's language is Chinese. Only those texts are
// translated here; the archive names and the rest of a command's output stay as they are.

#include "transferwording.h"

#include <QTranslator>

class OutcomeLanguage
{
public:
    // SettingsLanguage::English or ::Chinese (the source texts).
    explicit OutcomeLanguage(int language);
    ~OutcomeLanguage();
    OutcomeLanguage(const OutcomeLanguage &) = delete;
    OutcomeLanguage &operator=(const OutcomeLanguage &) = delete;

private:
    // EN.qm, answering for the outcome texts only.
    class WordingTranslator : public QTranslator
    {
    public:
        QString translate(
            const char *context, const char *sourceText, const char *disambiguation, int n) const override;
    };

    WordingTranslator m_translator;
    bool m_installed = false;
};

// The wording of outcomes on htz-cli's stderr: the stall time is --timeout, and every missing
// number is named.
TransferWording cliWording(int timeoutMs);
