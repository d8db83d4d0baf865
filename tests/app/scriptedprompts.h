#pragma once

#include "ui/prompts.h"

#include <QStringList>

#include <functional>
#include <optional>

// Answers questions from a script and records every text shown.
class ScriptedPrompts : public qeromux::Prompts
{
public:
    QStringList questions;
    QStringList notices;
    QStringList errors;
    QStringList informs;
    QList<bool> answers;      // taken in order; No when the script is used up
    QStringList folders;      // browser results in order; Cancel when used up
    QStringList browsePrompts;
    QStringList browseStarts; // the folder each browser opened at
    QList<QStringList> fileChoices; // open dialog results in order; Cancel when used up
    QList<qeromux::SourceDialogPlace> placesShown;      // where each open dialog opened
    std::optional<qeromux::SourceDialogPlace> placeLeft; // where an accepted one was left

    QList<qeromux::DefaultAnswer> defaults; // the default button of each question

    bool askYesNo(QWidget *, const QString &text, qeromux::DefaultAnswer preferred = qeromux::DefaultAnswer::No) override
    {
        questions << text;
        defaults << preferred;
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    std::function<void(QWidget *, const QString &)> showNotice; // shows it for real when set

    void notice(QWidget *owner, const QString &text, const QString &) override
    {
        notices << text;
        if (showNotice)
            showNotice(owner, text);
    }
    void inform(QWidget *, const QString &text) override { informs << text; }
    void error(QWidget *, const QString &text) override { errors << text; }
    QString browseForFolder(QWidget *, const QString &prompt, const QString &folder) override
    {
        browsePrompts << prompt;
        browseStarts << folder;
        return folders.isEmpty() ? QString() : folders.takeFirst();
    }
    QStringList chooseSourceFiles(QWidget *, qeromux::SourceDialogPlace &place) override
    {
        placesShown << place;
        if (fileChoices.isEmpty())
            return {};
        if (placeLeft)
            place = *placeLeft;
        return fileChoices.takeFirst();
    }
};
