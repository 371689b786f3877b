#pragma once

#include "editor/document/document.h"

#include <QString>
#include <QStringList>

#include <memory>

// The editor's document host over plain values: for the tests of the document files and the
// Saves that the crash tests trace. Header only; a program that includes it links orv_document.
namespace orv::testsupport {

// The four values as plain data, with a log of every change in order.
class FakeDocumentHost : public orv::editor::document::DocumentHost {
public:
    QString doc, aside, name, dir, problem, title = orv::editor::document::kStartCaption;
    QStringList log;

    QString document() const override { return doc; }
    void loadDocument(const QString& text, std::shared_ptr<const orv::textfile::KeptBytes>,
                      orv::editor::document::LineScan*) override {
        doc = text;
        aside.clear();
        log << QStringLiteral("load:") + text;
    }
    void setDocumentAside() override {
        aside = doc;
        doc.clear();
        log << QStringLiteral("aside");
    }
    void restoreDocument() override {
        doc = aside;
        aside.clear();
        log << QStringLiteral("restore");
    }
    void replaceDocument(const QString& text) override {
        doc = text;
        log << QStringLiteral("edit:") + text;
    }
    QString fileName() const override { return name; }
    void setFileName(const QString& n) override {
        name = n;
        log << QStringLiteral("name:") + n;
    }
    QString folder() const override { return dir; }
    QString folderProblem() const override { return problem; }
    QString caption() const override { return title; }
    void setCaption(const QString& c) override {
        title = c;
        log << QStringLiteral("caption:") + c;
    }
};

} // namespace orv::testsupport
