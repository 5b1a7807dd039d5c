// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

struct ScriptEnvironment;

// Where and why a script or expression failed; line and column count from 1.
struct ScriptError
{
    int line = 0;
    int column = 0;
    QString message;
};

// A parsed band script ("begin ... end") or a single expression, ready to run any
// number of times. Copies share the parsed tree.
class ScriptProgram
{
public:
    // Loop bodies run at most this often per loop entry; more is taken as a runaway loop.
    static constexpr int MaxLoopIterations = 1000000;
    // Deeper nesting of statements or expressions is refused when parsing.
    static constexpr int MaxNesting = 200;

    // An empty or blank source is a script that does nothing.
    static bool parseScript(const QString &source, ScriptProgram *program, ScriptError *error);
    // The expression's columns start at firstColumn of firstLine (for expressions cut
    // out of a text object's line).
    static bool parseExpression(const QString &source, ScriptProgram *program, ScriptError *error,
                                int firstLine = 1, int firstColumn = 1);

    bool isEmpty() const { return !m_root; }
    bool run(ScriptEnvironment &env, ScriptError *error) const;
    bool evaluate(ScriptEnvironment &env, QVariant *result, ScriptError *error) const;

    struct Node;

private:
    std::shared_ptr<const Node> m_root;
    bool m_expression = false;
};
