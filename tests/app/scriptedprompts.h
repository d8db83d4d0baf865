#pragma once

#include "app/prompts.h"

#include <QStringList>

// Answers questions from a script and records every text shown.
class ScriptedPrompts : public qeromux::Prompts
{
public:
    QStringList questions;
    QStringList notices;
    QStringList errors;
    QList<bool> answers; // taken in order; No when the script is used up

    bool askYesNo(QWidget *, const QString &text) override
    {
        questions << text;
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    void notice(QWidget *, const QString &text, const QString &) override { notices << text; }
    void error(QWidget *, const QString &text) override { errors << text; }
};
