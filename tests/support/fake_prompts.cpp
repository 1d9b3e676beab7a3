/*
 * Plays the user for code that shows boxes and dialogs. A test queues the expected steps first;
 * each call from the program then takes the front step and answers from it. One queue serves all
 * kinds, so the order between message boxes, file dialogs and other dialogs is checked as well.
 * Deviations are reported as non-fatal GoogleTest failures, and the program gets an answer and
 * runs on.
 */
#include "support/fake_prompts.h"

#include <gtest/gtest.h>
#include <QDialog>

namespace {
// The names are indexed by the value of FakePrompts::Kind and must stay in its order. The
// parameter is an int because that enum is private to the class.
const char* kindName(int k) {
    static const char* names[] = {"message box", "open dialog", "save dialog", "printer dialog",
                                  "own dialog"};
    return names[k];
}
}  // namespace

// message() compares icons, buttons and answers through these strings, so two values of one enum
// must not share a text.
const char* ToString(Prompts::Icon icon) {
    switch (icon) {
        case Prompts::Icon::None:
            return "no icon";
        case Prompts::Icon::Question:
            return "question";
        case Prompts::Icon::Error:
            return "error";
        case Prompts::Icon::Information:
            return "information";
    }
    return "?";
}

const char* ToString(Prompts::Buttons buttons) {
    switch (buttons) {
        case Prompts::Buttons::Ok:
            return "OK";
        case Prompts::Buttons::YesNo:
            return "Yes/No";
        case Prompts::Buttons::YesNoCancel:
            return "Yes/No/Cancel";
    }
    return "?";
}

const char* ToString(Prompts::Answer answer) {
    switch (answer) {
        case Prompts::Answer::Ok:
            return "OK";
        case Prompts::Answer::Yes:
            return "Yes";
        case Prompts::Answer::No:
            return "No";
        case Prompts::Answer::Cancel:
            return "Cancel";
    }
    return "?";
}

// Steps still queued at the end mean the program showed less than expected. The text is filled
// only for message boxes and is empty for the other kinds.
FakePrompts::~FakePrompts() {
    for (const Step& s : script_) {
        ADD_FAILURE() << "expected " << kindName(int(s.kind))
                      << " was never shown: " << s.expected.text.toStdString();
    }
}

FakePrompts& FakePrompts::expectMessage(const QString& text, Icon icon, Buttons buttons,
                                        Answer defaultButton, Answer reply) {
    Step s{Kind::Message};
    s.expected = Shown{text, icon, buttons, defaultButton};
    s.reply = reply;
    script_.push_back(std::move(s));
    return *this;
}

FakePrompts& FakePrompts::expectOpenFile(std::optional<QString> reply) {
    Step s{Kind::Open};
    s.file = std::move(reply);
    script_.push_back(std::move(s));
    return *this;
}

FakePrompts& FakePrompts::expectSaveFile(std::optional<QString> reply) {
    Step s{Kind::Save};
    s.file = std::move(reply);
    script_.push_back(std::move(s));
    return *this;
}

FakePrompts& FakePrompts::expectPrinterSetup(bool reply) {
    Step s{Kind::Printer};
    s.printerReply = reply;
    script_.push_back(std::move(s));
    return *this;
}

FakePrompts& FakePrompts::expectDialog(std::function<int(QDialog&)> driver) {
    Step s{Kind::Dialog};
    s.driver = std::move(driver);
    script_.push_back(std::move(s));
    return *this;
}

// Removes the front step even when its kind is wrong. With an open dialog and then a message
// queued, an early message call fails and uses up the open step, and a second message call matches
// again.
std::optional<FakePrompts::Step> FakePrompts::next(Kind kind, const char* what) {
    if (script_.empty()) {
        ADD_FAILURE() << "unexpected " << kindName(int(kind)) << ": " << what;
        return std::nullopt;
    }
    Step s = std::move(script_.front());
    // Removed before whileShown runs, so a prompt raised by that action meets the following step
    // and not this one.
    script_.pop_front();
    if (s.kind != kind) {
        ADD_FAILURE() << "expected " << kindName(int(s.kind)) << " ("
                      << s.expected.text.toStdString() << "), got " << kindName(int(kind)) << ": "
                      << what;
        return std::nullopt;
    }
    if (s.whileShown) {
        s.whileShown();
    }
    return s;
}

FakePrompts& FakePrompts::whileShown(std::function<void()> action) {
    if (script_.empty()) {
        ADD_FAILURE() << "whileShown without a step";
    } else {
        // Applies to the step queued last, so it has to be chained directly after the expectation
        // it belongs to.
        script_.back().whileShown = std::move(action);
    }
    return *this;
}

Prompts::Answer FakePrompts::message(const QString& text, Icon icon, Buttons buttons,
                                     Answer defaultButton) {
    // Recorded before the check, so messages() also lists boxes that were not expected.
    messages_.push_back(Shown{text, icon, buttons, defaultButton});
    const std::string shown = text.toStdString();
    std::optional<Step> s = next(Kind::Message, shown.c_str());
    if (!s) {
        // Picks an answer that the box really offers: Yes/No has no Cancel, so it gets No.
        return buttons == Buttons::Ok      ? Answer::Ok
               : buttons == Buttons::YesNo ? Answer::No
                                           : Answer::Cancel;
    }
    // A difference in text, icon or buttons fails the test, but the scripted reply is still
    // returned.
    EXPECT_EQ(text.toStdString(), s->expected.text.toStdString());
    EXPECT_STREQ(ToString(icon), ToString(s->expected.icon)) << shown;
    EXPECT_STREQ(ToString(buttons), ToString(s->expected.buttons)) << shown;
    EXPECT_STREQ(ToString(defaultButton), ToString(s->expected.defaultButton)) << shown;
    return s->reply;
}

std::optional<QString> FakePrompts::openFile(const FileRequest& request) {
    fileRequests_.push_back(request);
    std::optional<Step> s = next(Kind::Open, request.filter.toStdString().c_str());
    // The program sees an unexpected dialog and a scripted cancel alike, as nullopt.
    return s ? s->file : std::nullopt;
}

std::optional<QString> FakePrompts::saveFile(const FileRequest& request) {
    fileRequests_.push_back(request);
    std::optional<Step> s = next(Kind::Save, request.filter.toStdString().c_str());
    return s ? s->file : std::nullopt;
}

bool FakePrompts::printerSetup(QPrinter&) {
    std::optional<Step> s = next(Kind::Printer, "printer set-up");
    return s && s->printerReply;
}

int FakePrompts::exec(QDialog& dialog) {
    std::optional<Step> s = next(Kind::Dialog, dialog.objectName().toStdString().c_str());
    if (!s) {
        return QDialog::Rejected;
    }
    // The dialog is not run here; the driver operates it and supplies the result code.
    return s->driver(dialog);
}
