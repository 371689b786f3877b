#pragma once

#include "common/panel/folderpanel.h"
#include "common/platform/messagebox.h"
#include "common/platform/program.h"
#include "player/window/form1.h"
#include "player/window/hiddenfield.h"
#include "tests/player/quizfiles.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <memory>

// A player window on a folder of quiz files, with its message boxes and its end recorded
// instead of shown and carried out.
struct PlayerFixture {
    struct Box {
        QString text;
        QString title;
        int style;
        QString details;
        QString numberShown; // Label3 while the box is open
        bool answeringShown; // whether the answering layout was up while the box was open
    };

    std::unique_ptr<orv::player::window::Form1> window;
    QList<Box> boxes;
    int ends = 0;
    std::function<void()> onBox; // runs while a box is open

    explicit PlayerFixture(const QString& folder) {
        QDir::setCurrent(folder);
        orv::platform::setMessageBoxHook([this](const orv::platform::MessageBoxCall& call) {
            auto* label3 = find<QWidget>("Label3");
            boxes.append({call.text, call.title, call.style, call.details,
                          label3 ? label3->property("text").toString() : QString(),
                          find<QWidget>("Text5") && find<QWidget>("Text5")->isVisible()});
            if (onBox) {
                onBox();
            }
        });
        orv::platform::setEndProgramHook([this] { ++ends; });
        window = std::make_unique<orv::player::window::Form1>();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    ~PlayerFixture() {
        window.reset();
        orv::platform::setMessageBoxHook({});
        orv::platform::setEndProgramHook({});
    }

    template <typename W> W* find(const char* name) const {
        return window ? window->findChild<W*>(QString::fromUtf8(name)) : nullptr;
    }

    void click(const char* name) const {
        auto* button = find<QPushButton>(name);
        QVERIFY2(button, name);
        QVERIFY2(button->isVisible(), name);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Clicks a name in the file list, as the user selects a quiz.
    void clickFile(const QString& name) const {
        auto* files = find<QListWidget>("File1");
        QVERIFY(files);
        const QList<QListWidgetItem*> items = files->findItems(name, Qt::MatchExactly);
        QVERIFY2(items.size() == 1, qPrintable(name));
        const QRect rect = files->visualItemRect(items.first());
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Types the answer and presses the Answer button.
    void answer(const QString& typed) const {
        type(typed);
        click("Command4");
    }

    void type(const QString& text) const {
        auto* answerBox = find<QWidget>("Text5");
        QVERIFY(answerBox);
        answerBox->setFocus();
        QTest::keyClicks(answerBox, text);
    }
};
