#pragma once

#include <QPrinter>
#include <QStringList>
#include <functional>

#include "app/document_dialogs.h"

namespace torvanel {

// Answers the design commands' questions as scripted, shows nothing, and records what was asked.
class FakeDocumentDialogs final : public DocumentDialogs {
public:
    // The answers.
    QString openName;       // empty: cancelled
    ChosenFile saveChoice;  // empty name: cancelled
    SaveChangesAnswer answer = SaveChangesAnswer::Discard;
    std::function<bool(QPrinter&)> setUpPrinter;  // none: cancelled

    // What was asked, in order: "open", "save: <caption>", "question", "printer".
    QStringList asked;
    QStringList failures;  // the failure messages
    QStringList lastFilters;

    QString OpenFileName(QWidget*, const QString&) override {
        asked << QStringLiteral("open");
        return openName;
    }
    ChosenFile SaveFileName(QWidget*, const QString& caption, const QString&,
                            const QStringList& filters) override {
        asked << QStringLiteral("save: ") + caption;
        lastFilters = filters;
        return saveChoice;
    }
    SaveChangesAnswer AskSaveChanges(QWidget*, const QString&) override {
        asked << QStringLiteral("question");
        return answer;
    }
    bool SetUpPrinter(QWidget*, QPrinter& printer) override {
        asked << QStringLiteral("printer");
        return setUpPrinter && setUpPrinter(printer);
    }
    void ShowFailure(QWidget*, const QString& message) override { failures << message; }
};

}  // namespace torvanel
