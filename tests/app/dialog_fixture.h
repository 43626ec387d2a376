#pragma once

// What the main dialog's tests share: the dialog started as the program starts it, with the
// design commands' questions answered by a script, and the ways a user touches its controls.

#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QtTest>
#include <functional>
#include <memory>
#include <string>

#include "app/design_document.h"
#include "app/document_dialogs.h"
#include "app/torvanel_dlg.h"
#include "form_test_support.h"

namespace torvanel {

// Answers the design commands' questions as scripted, shows nothing, and records what was asked.
class FakeDocumentDialogs final : public DocumentDialogs {
public:
    // The answers.
    QString openName;       // empty: cancelled
    ChosenFile saveChoice;  // empty name: cancelled
    SaveChangesAnswer answer = SaveChangesAnswer::Discard;
    bool saveOverChangedFile = false;
    std::function<bool(QPrinter&)> setUpPrinter;  // none: cancelled

    // What was asked, in order: "open", "save: <caption>", "question", "changed on disk",
    // "printer".
    QStringList asked;
    QStringList printerTitles;  // the print dialogs' titles
    QStringList failures;       // the failure messages
    QStringList lastFilters;
    QString lastProposal;  // the name the latest save dialog offered

    QString OpenFileName(QWidget*, const QString&) override {
        asked << QStringLiteral("open");
        return openName;
    }
    ChosenFile SaveFileName(QWidget*, const QString& caption, const QString& proposal,
                            const QStringList& filters) override {
        asked << QStringLiteral("save: ") + caption;
        lastProposal = proposal;
        lastFilters = filters;
        return saveChoice;
    }
    SaveChangesAnswer AskSaveChanges(QWidget*, const QString&) override {
        asked << QStringLiteral("question");
        return answer;
    }
    bool AskSaveOverChangedFile(QWidget*, const QString&) override {
        asked << QStringLiteral("changed on disk");
        return saveOverChangedFile;
    }
    bool SetUpPrinter(QWidget*, QPrinter& printer, const QString& title) override {
        asked << QStringLiteral("printer");
        printerTitles << title;
        return setUpPrinter && setUpPrinter(printer);
    }
    bool AskOpenReport(QWidget*, const QString& path) override {
        asked << QStringLiteral("open report: ") + path;
        return false;
    }
    void ShowFailure(QWidget*, const QString& message) override {
        failures << message;
        if (whileShowingFailure) whileShowingFailure();
    }
    // Called where a message box would stand, to look at the window behind it.
    std::function<void()> whileShowingFailure;
};

using test::PageShowsText;

// The ways a user ends the main dialog.
enum class EndBy { Escape, CloseBox, ExitButton, AltB, ReturnOnExitButton };

class DialogFixture : public QObject {
protected:
    // A dialog with scripted answers, shown and run once, like the program starts it.
    void startDialog(const QString& designFile = QString()) {
        m_dlg = std::make_unique<CTorvanelDlg>();
        auto dialogs = std::make_unique<FakeDocumentDialogs>();
        m_dialogs = dialogs.get();
        m_dialogs->whileShowingFailure = m_whileShowingFailure;
        m_dlg->document().SetDialogs(std::move(dialogs));
        m_dlg->SetStartupDesign(designFile);
        m_dlg->OnInitDialog();
        m_dlg->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
    }
    QLineEdit* edit(int id) const {
        return m_dlg->findChild<QLineEdit*>(QStringLiteral("edit%1").arg(id));
    }
    QRadioButton* radio(int id) const {
        return m_dlg->findChild<QRadioButton*>(QStringLiteral("radio%1").arg(id));
    }
    QPushButton* button(int id) const {
        return m_dlg->findChild<QPushButton*>(QStringLiteral("button%1").arg(id));
    }
    // Replaces a field's text by typing, as a user would.
    void typeInto(int id, const QString& text) { test::TypeInto(*m_dlg, id, text); }
    // Ends the dialog as a user would, from the first length field where a key is pressed.
    void endDialog(EndBy how) {
        switch (how) {
            case EndBy::Escape:
                QTest::keyClick(edit(1001), Qt::Key_Escape);
                break;
            case EndBy::CloseBox:
                m_dlg->close();
                break;
            case EndBy::ExitButton:
                QTest::mouseClick(button(1000), Qt::LeftButton);
                break;
            case EndBy::AltB:
                QTest::keyClick(edit(1001), Qt::Key_B, Qt::AltModifier);
                break;
            case EndBy::ReturnOnExitButton:
                button(1000)->setFocus();
                QTest::keyClick(button(1000), Qt::Key_Return);
                break;
        }
    }

    std::unique_ptr<CTorvanelDlg> m_dlg;
    FakeDocumentDialogs* m_dialogs = nullptr;     // owned by the dialog's document
    std::function<void()> m_whileShowingFailure;  // given to the next started dialog's dialogs
};

}  // namespace torvanel
