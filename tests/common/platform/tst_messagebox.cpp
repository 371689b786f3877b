#include "platform/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <vector>

using namespace orv::ui;

class TestMessageBox : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { setMessageBoxHook({}); }
    void hookSeesEveryBoxInOrder();
    void emptyHookRestoresTheBox_data();
    void emptyHookRestoresTheBox();
    void detailsAreSelectableText();
    void failureReportNamesWhatPathAndReason_data();
    void failureReportNamesWhatPathAndReason();
};

void TestMessageBox::hookSeesEveryBoxInOrder() {
    std::vector<MessageBoxCall> calls;
    setMessageBoxHook([&](const MessageBoxCall& c) { calls.push_back(c); });
    QWidget window;
    MsgBox(&window, QStringLiteral("doc形式は、書けますが読みこめません。"),
           QStringLiteral("注意!"), BoxWarning);
    MsgBox(nullptr, QStringLiteral("二つ目"), QStringLiteral("題"), BoxPlain,
           QStringLiteral("詳しく"));
    QCOMPARE(calls.size(), size_t(2));
    QCOMPARE(calls[0].parent, &window);
    QCOMPARE(calls[0].text, QStringLiteral("doc形式は、書けますが読みこめません。"));
    QCOMPARE(calls[0].title, QStringLiteral("注意!"));
    QCOMPARE(calls[0].style, 48);
    QCOMPARE(calls[0].details, QString());
    QCOMPARE(calls[1].parent, nullptr);
    QCOMPARE(calls[1].style, 0);
    QCOMPARE(calls[1].details, QStringLiteral("詳しく"));
    QVERIFY(!QApplication::activeModalWidget());
}

void TestMessageBox::emptyHookRestoresTheBox_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("icon");
    QTest::newRow("style 0: no icon") << 0 << int(QMessageBox::NoIcon);
    QTest::newRow("style 48: warning") << 48 << int(QMessageBox::Warning);
}

// With the hook removed a real modal box opens; it shows the text, the title, the icon of the
// style and one OK button, and MsgBox returns once that is pressed.
void TestMessageBox::emptyHookRestoresTheBox() {
    QFETCH(int, style);
    QFETCH(int, icon);
    setMessageBoxHook([](const MessageBoxCall&) {});
    setMessageBoxHook({});
    QWidget window;
    window.show();

    bool seen = false;
    QString text, title;
    int shownIcon = -1;
    qsizetype buttons = -1;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        seen = true;
        text = box->text();
        title = box->windowTitle();
        shownIcon = box->icon();
        buttons = box->buttons().size();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    MsgBox(&window, QStringLiteral("本文"), QStringLiteral("題名"), style);
    QVERIFY(seen);
    QCOMPARE(text, QStringLiteral("本文"));
    QCOMPARE(title, QStringLiteral("題名"));
    QCOMPARE(shownIcon, icon);
    QCOMPARE(buttons, qsizetype(1));
    QVERIFY(!QApplication::activeModalWidget());
}

void TestMessageBox::detailsAreSelectableText() {
    QString details;
    bool selectable = false;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        details = box->detailedText();
        if (auto* edit = box->findChild<QTextEdit*>())
            selectable = edit->textInteractionFlags() & Qt::TextSelectableByMouse;
        box->button(QMessageBox::Ok)->click();
    });
    MsgBox(nullptr, QStringLiteral("成績ファイルを書き込めません。"), QStringLiteral("エラー"), 48,
           QStringLiteral("1問目 ○\r\n2問目 ×\r\n"));
    // The box shows the lines; its text field holds them with LF ends.
    QCOMPARE(details, QStringLiteral("1問目 ○\n2問目 ×\n"));
    QVERIFY(selectable);
}

void TestMessageBox::failureReportNamesWhatPathAndReason_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("expected");
    QTest::newRow("path and reason")
        << "/home/学習者/quiz.orv"
        << "Permission denied"
        << "ファイルを開けません。\n\n場所：" + QDir::toNativeSeparators("/home/学習者/quiz.orv") +
               "\n理由：Permission denied";
    QTest::newRow("no path") << ""
                             << "数値ではありません。"
                             << "ファイルを開けません。\n\n理由：数値ではありません。";
    QTest::newRow("no reason") << "/a"
                               << ""
                               << "ファイルを開けません。\n\n場所：" +
                                      QDir::toNativeSeparators("/a");
}

void TestMessageBox::failureReportNamesWhatPathAndReason() {
    QFETCH(QString, path);
    QFETCH(QString, reason);
    QFETCH(QString, expected);
    std::vector<MessageBoxCall> calls;
    setMessageBoxHook([&](const MessageBoxCall& c) { calls.push_back(c); });
    QWidget window;
    reportFailure(&window, orv::Failure{QStringLiteral("ファイルを開けません。"), path, reason},
                  QStringLiteral("detail"));
    QCOMPARE(calls.size(), size_t(1));
    QCOMPARE(calls[0].text, expected);
    QCOMPARE(calls[0].title, QStringLiteral("エラー"));
    QCOMPARE(calls[0].style, int(BoxWarning));
    QCOMPARE(calls[0].parent, &window);
    QCOMPARE(calls[0].details, QStringLiteral("detail"));
}

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
