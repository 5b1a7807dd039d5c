// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/ScriptProgram.h"

#include "print/ReportDataSet.h"
#include "print/ScriptEnvironment.h"
#include "print/ScriptLexer.h"
#include "print/ScriptValue.h"
#include "print/VariableDictionary.h"

// Parses a small script language into a tree of Nodes and runs that tree. parseScript() and
// parseExpression() lex the source, and Parser walks the tokens by recursive descent, moving each
// finished child into its parent. run() and evaluate() then let Runner walk the tree against a
// ScriptEnvironment, with exec() for statements and eval() for values. The order of a node's
// children is the contract between the two halves, so a change in one needs the same change in the
// other. The first error stops either half and carries a line and column.
struct ScriptProgram::Node
{
    // Children by kind: a Block has its statements in order, a While its condition and then its
    // body, and Assign, ChartAdd and Str have one expression. Add, Divide and Greater have the
    // left and right operands; the other kinds have none.
    enum Kind { Block, Assign, While, ChartClear, ChartAdd, Literal, Name, Column, Str, Add, Divide, Greater };
    Kind kind = Block;
    // Set for Literal nodes only.
    QVariant value;
    QString name;     // variable, object, query
    QString member;   // column name
    // Where a run-time error is reported. For Add, Divide and Greater this is the operator sign,
    // not the left operand.
    int line = 0;
    int column = 0;
    std::vector<Node> children;
};

using Node = ScriptProgram::Node;

namespace {

bool isKeyword(const QString &name, const char *keyword)
{
    return name.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

// These words can't name a variable or an object. str, memo, clear and add are not among them:
// they mean something only in their own place, so "add := 1" is a valid assignment.
bool isReserved(const QString &name)
{
    return isKeyword(name, "begin") || isKeyword(name, "end") || isKeyword(name, "while")
        || isKeyword(name, "do");
}

// Relies on the token list ending with End. No method steps past that token, so peek() needs no
// bounds check. The list is held by reference and must outlive the parser.
class Parser
{
public:
    Parser(const QVector<ScriptToken> &tokens, ScriptError *error) : m_t(tokens), m_error(error) {}

    bool script(Node *root)
    {
        if (!block(root))
            return false;
        // A final ";" or "." after the closing "end" is tolerated, nothing else.
        if (peek().kind == ScriptToken::Semicolon || peek().kind == ScriptToken::Dot)
            ++m_pos;
        if (peek().kind != ScriptToken::End)
            return fail(QStringLiteral("лишний текст после «end»"));
        return true;
    }

    // Without the check for End, "a b" would be taken as the expression a and the rest silently
    // dropped.
    bool expressionOnly(Node *root)
    {
        if (!expression(root))
            return false;
        if (peek().kind != ScriptToken::End)
            return fail(QStringLiteral("лишний текст после выражения"));
        return true;
    }

private:
    const ScriptToken &peek() const { return m_t.at(m_pos); }
    bool peekName(const char *keyword) const
    {
        return peek().kind == ScriptToken::Name && isKeyword(peek().text, keyword);
    }
    bool fail(const QString &message)
    {
        return failAt(message, peek());
    }
    bool failAt(const QString &message, const ScriptToken &at)
    {
        m_error->message = message;
        m_error->line = at.line;
        m_error->column = at.column;
        return false;
    }
    // Steps over the token only when it matches; otherwise the error points at the token found in
    // its place.
    bool expect(ScriptToken::Kind kind, const char *what)
    {
        if (peek().kind != kind)
            return fail(QStringLiteral("ожидалось %1").arg(QString::fromUtf8(what)));
        ++m_pos;
        return true;
    }

    // Counts one level of parser recursion for as long as it lives. The destructor gives the level
    // back on every way out, failures included, so the count follows the real nesting.
    struct Depth
    {
        explicit Depth(int &d) : m_d(d) { ++m_d; }
        ~Depth() { --m_d; }
        int &m_d;
    };
    // "begin" { statement ";" } "end"
    bool block(Node *node)
    {
        // A nested "begin" takes two levels, one in statement() and one here.
        Depth d(m_depth);
        if (m_depth > ScriptProgram::MaxNesting)
            return fail(QStringLiteral("слишком глубокая вложенность"));
        node->kind = Node::Block;
        node->line = peek().line;
        node->column = peek().column;
        if (!peekName("begin"))
            return fail(QStringLiteral("ожидалось «begin»"));
        ++m_pos;
        // Each statement needs its semicolon, the last one too: "begin x := 1; end" is accepted
        // and "begin x := 1 end" is not. An empty block is fine, an empty statement is not.
        while (!peekName("end")) {
            // statement() would refuse End as well, but with a message about a missing statement
            // instead of the missing "end".
            if (peek().kind == ScriptToken::End)
                return fail(QStringLiteral("ожидалось «end»"));
            Node s;
            if (!statement(&s))
                return false;
            if (!expect(ScriptToken::Semicolon, "«;»"))
                return false;
            node->children.push_back(std::move(s));
        }
        ++m_pos;
        return true;
    }

    bool statement(Node *node)
    {
        Depth d(m_depth);
        if (m_depth > ScriptProgram::MaxNesting)
            return fail(QStringLiteral("слишком глубокая вложенность"));
        // The reference stays good while m_pos moves on, because the token list does not change
        // during parsing; first.text is still needed below.
        const ScriptToken &first = peek();
        node->line = first.line;
        node->column = first.column;
        if (first.kind != ScriptToken::Name)
            return fail(QStringLiteral("ожидался оператор"));
        if (isKeyword(first.text, "begin"))
            return block(node);
        // The body is a single statement, often a block. The semicolon after it is taken by the
        // enclosing block, not here.
        if (isKeyword(first.text, "while")) {
            ++m_pos;
            node->kind = Node::While;
            Node cond, body;
            if (!expression(&cond))
                return false;
            if (!peekName("do"))
                return fail(QStringLiteral("ожидалось «do»"));
            ++m_pos;
            if (!statement(&body))
                return false;
            node->children.push_back(std::move(cond));
            node->children.push_back(std::move(body));
            return true;
        }
        // Catches "end" and "do"; the other two reserved words were handled above.
        if (isReserved(first.text))
            return fail(QStringLiteral("ожидался оператор"));
        ++m_pos;
        // A plain name may start an assignment or a chart call, and only the token after it
        // decides which.
        if (peek().kind == ScriptToken::Assign) {
            ++m_pos;
            node->kind = Node::Assign;
            node->name = first.text;
            Node value;
            if (!expression(&value))
                return false;
            node->children.push_back(std::move(value));
            return true;
        }
        if (peek().kind == ScriptToken::Dot) {
            // Object.memo.Clear or Object.memo.Add(expr)
            ++m_pos;
            // The words after the object name match in any letter case. Whether the object exists
            // is not known here; chart() finds that out when the statement runs.
            if (!peekName("memo"))
                return fail(QStringLiteral("неизвестное свойство объекта «%1»").arg(first.text));
            ++m_pos;
            if (!expect(ScriptToken::Dot, "«.»"))
                return false;
            node->name = first.text;
            if (peekName("clear")) {
                ++m_pos;
                node->kind = Node::ChartClear;
                return true;
            }
            if (peekName("add")) {
                ++m_pos;
                node->kind = Node::ChartAdd;
                Node arg;
                if (!expect(ScriptToken::LParen, "«(»") || !expression(&arg)
                    || !expect(ScriptToken::RParen, "«)»"))
                    return false;
                node->children.push_back(std::move(arg));
                return true;
            }
            return fail(QStringLiteral("неизвестный метод"));
        }
        return fail(QStringLiteral("ожидалось «:=»"));
    }

    // comparison := sum [ ">" sum ]
    bool expression(Node *node)
    {
        Depth d(m_depth);
        if (m_depth > ScriptProgram::MaxNesting)
            return fail(QStringLiteral("слишком глубокая вложенность"));
        Node left;
        if (!sum(&left))
            return false;
        // Takes at most one ">": in "a > b > c" the second is left to the caller, which reports it
        // as unexpected. Without a ">" the operand itself replaces *node, so no extra level is
        // added to the tree.
        if (peek().kind != ScriptToken::Greater) {
            *node = std::move(left);
            return true;
        }
        node->kind = Node::Greater;
        node->line = peek().line;
        node->column = peek().column;
        ++m_pos;
        Node right;
        if (!sum(&right))
            return false;
        node->children.push_back(std::move(left));
        node->children.push_back(std::move(right));
        return true;
    }

    // Builds a tree that leans left: "a / b / c" becomes (a / b) / c, so 8 / 2 / 2 stands for 2
    // and not for 8. appendInPlace() depends on this shape, which puts the first operand at the
    // bottom left.
    bool binaryChain(Node *node, ScriptToken::Kind op, Node::Kind kind, bool (Parser::*operand)(Node *))
    {
        Node left;
        if (!(this->*operand)(&left))
            return false;
        while (peek().kind == op) {
            Node n;
            n.kind = kind;
            n.line = peek().line;
            n.column = peek().column;
            ++m_pos;
            Node right;
            if (!(this->*operand)(&right))
                return false;
            n.children.push_back(std::move(left));
            n.children.push_back(std::move(right));
            // All that has been read so far becomes the left operand of the next operator.
            left = std::move(n);
        }
        *node = std::move(left);
        return true;
    }

    // Because sum() takes quotients as operands, "/" binds tighter than "+": "a + b / c" is a + (b
    // / c).
    bool sum(Node *node) { return binaryChain(node, ScriptToken::Plus, Node::Add, &Parser::quotient); }
    bool quotient(Node *node) { return binaryChain(node, ScriptToken::Slash, Node::Divide, &Parser::primary); }

    bool primary(Node *node)
    {
        // A pair of brackets costs two levels, one in expression() and one here: "((1))" reaches
        // level 6.
        Depth d(m_depth);
        if (m_depth > ScriptProgram::MaxNesting)
            return fail(QStringLiteral("слишком глубокая вложенность"));
        const ScriptToken &t = peek();
        node->line = t.line;
        node->column = t.column;
        switch (t.kind) {
        case ScriptToken::Number: {
            ++m_pos;
            node->kind = Node::Literal;
            bool ok = false;
            if (t.text.contains(QLatin1Char('.'))) {
                node->value = t.text.toDouble(&ok);
            } else {
                // Whole numbers are kept as 64-bit integers. One that doesn't fit, such as
                // 9223372036854775808, is read again as a double.
                node->value = t.text.toLongLong(&ok);
                if (!ok)
                    node->value = t.text.toDouble(&ok);
            }
            // m_pos is already past the number, so the error needs the saved token.
            return ok || failAt(QStringLiteral("неверное число"), t);
        }
        case ScriptToken::Text:
            ++m_pos;
            node->kind = Node::Literal;
            node->value = t.text;
            return true;
        case ScriptToken::LParen:
        case ScriptToken::LBracket: {
            ++m_pos;
            // Round and square brackets both only group, but the closing one must match the
            // opening one. The inner expression overwrites kind and position in *node, so the
            // brackets leave nothing in the tree.
            if (!expression(node))
                return false;
            return t.kind == ScriptToken::LParen ? expect(ScriptToken::RParen, "«)»")
                                                 : expect(ScriptToken::RBracket, "«]»");
        }
        case ScriptToken::Name: {
            if (isReserved(t.text))
                return fail(QStringLiteral("ожидалось выражение"));
            ++m_pos;
            if (peek().kind == ScriptToken::Dot) {
                ++m_pos;
                // The column needs its double quotes: Query."COL" is accepted, Query.COL is
                // refused at COL.
                if (peek().kind != ScriptToken::QuotedName)
                    return fail(QStringLiteral("ожидалось имя поля в двойных кавычках"));
                node->kind = Node::Column;
                node->name = t.text;
                node->member = peek().text;
                ++m_pos;
                return true;
            }
            if (peek().kind == ScriptToken::LParen) {
                // str is the only function. The error points at the unknown name instead of the
                // bracket after it.
                if (!isKeyword(t.text, "str"))
                    return failAt(QStringLiteral("неизвестная функция «%1»").arg(t.text), t);
                ++m_pos;
                node->kind = Node::Str;
                Node arg;
                if (!expression(&arg) || !expect(ScriptToken::RParen, "«)»"))
                    return false;
                node->children.push_back(std::move(arg));
                return true;
            }
            node->kind = Node::Name;
            node->name = t.text;
            return true;
        }
        default:
            return fail(QStringLiteral("ожидалось выражение"));
        }
    }

    const QVector<ScriptToken> &m_t;
    ScriptError *m_error;
    int m_pos = 0;
    int m_depth = 0;
};

// The environment and the error are borrowed and must outlive the runner. Nothing is rolled back
// on failure: assignments and chart changes made before the failing statement stay.
class Runner
{
public:
    Runner(ScriptEnvironment &env, ScriptError *error) : m_env(env), m_error(error) {}

    bool fail(const Node &at, const QString &message)
    {
        m_error->line = at.line;
        m_error->column = at.column;
        m_error->message = message;
        return false;
    }

    // The keys of charts are case-folded, so the name is folded before the lookup. On nullptr the
    // error is already filled in, and the caller only has to return false.
    QStringList *chart(const Node &n)
    {
        QStringList *lines = m_env.charts.value(n.name.toCaseFolded(), nullptr);
        if (!lines)
            fail(n, QStringLiteral("неизвестный объект «%1»").arg(n.name));
        return lines;
    }

    bool exec(const Node &n)
    {
        switch (n.kind) {
        case Node::Block:
            for (const Node &s : n.children) {
                if (!exec(s))
                    return false;
            }
            return true;
        case Node::Assign: {
            bool appended = false;
            // A false return here is a real evaluation error. Whether the assignment has been
            // carried out is told by appended alone.
            if (!appendInPlace(n, &appended))
                return false;
            if (appended)
                return true;
            QVariant v;
            if (!eval(n.children.at(0), &v))
                return false;
            if (!m_env.scriptVariables)
                return fail(n, QStringLiteral("нет хранилища переменных"));
            // The value goes to scriptVariables even if reportVariables has the same name. As
            // eval() looks in reportVariables first, later reads of that name still give the
            // report's value.
            m_env.scriptVariables->setValue(n.name, v);
            return true;
        }
        case Node::While:
            for (int i = 0;; ++i) {
                QVariant c;
                if (!eval(n.children.at(0), &c))
                    return false;
                // A null passes this check and ends the loop below, since an empty QVariant
                // converts to false. Other values that aren't comparisons, such as the number in
                // "while 1 do", are errors.
                if (!ScriptValue::isNull(c) && c.typeId() != QMetaType::Bool)
                    return fail(n.children.at(0), QStringLiteral("условие цикла должно быть сравнением"));
                if (!c.toBool())
                    return true;
                // Tested after the condition and before the body, so the body runs at most
                // MaxLoopIterations times, and a loop that finishes after exactly that many passes
                // is not an error. A nested loop starts its own count each time it is entered.
                if (i >= ScriptProgram::MaxLoopIterations)
                    return fail(n, QStringLiteral("цикл повторяется более %1 раз").arg(ScriptProgram::MaxLoopIterations));
                if (!exec(n.children.at(1)))
                    return false;
            }
        case Node::ChartClear: {
            QStringList *lines = chart(n);
            if (!lines)
                return false;
            lines->clear();
            return true;
        }
        case Node::ChartAdd: {
            // Looked up before the argument is evaluated, so an unknown object is reported ahead
            // of any error in the argument.
            QStringList *lines = chart(n);
            if (!lines)
                return false;
            QVariant v;
            if (!eval(n.children.at(0), &v))
                return false;
            lines->append(ScriptValue::str(v));
            return true;
        }
        default:
            return fail(n, QStringLiteral("ожидался оператор"));
        }
    }

    // "X := X + text + ..." appends to the text where X is stored: a text that grows by
    // a few pieces a row then costs the pieces, not a copy of the whole text for every
    // row. *done is false when the statement is not of that form, or a piece is not a
    // text, and it must run as usual (the pieces have no side effects).
    bool appendInPlace(const Node &n, bool *done)
    {
        *done = false;
        // If reportVariables holds the name, the X on the right means that value and not the
        // stored one, so appending to the stored text would give a different result.
        if (!m_env.scriptVariables || (m_env.reportVariables && m_env.reportVariables->contains(n.name)))
            return true;
        // For "X := X + a + b" the tree is (X + a) + b. The walk down the left side meets b first
        // and then a, and prepending puts them back as a, b, with e left on X. "X := X + (a + b)"
        // gives a single piece.
        QVector<const Node *> pieces; // the right operands, innermost first
        const Node *e = &n.children.at(0);
        while (e->kind == Node::Add) {
            pieces.prepend(&e->children.at(1));
            e = &e->children.at(0);
        }
        // No pieces means there is no "+" on top, as in "X := 5". The leftmost operand must be the
        // target itself, so "X := a + X" takes the usual way.
        if (pieces.isEmpty() || e->kind != Node::Name || e->name.compare(n.name, Qt::CaseInsensitive) != 0)
            return true;
        const QVariant *current = m_env.scriptVariables->find(n.name);
        // A name that isn't stored yet also goes the usual way, where eval() reports it as
        // unknown.
        if (!current || !ScriptValue::isText(*current))
            return true;
        // The pieces are gathered before X is touched, so an error or a piece that isn't text
        // leaves X as it was. A piece that reads X sees the old text: with X = "ab", "X := X + X"
        // gives "abab".
        QString tail;
        for (const Node *p : pieces) {
            QVariant v;
            if (!eval(*p, &v))
                return false;
            if (!ScriptValue::isText(v))
                return true;
            tail += v.toString();
        }
        QVariant *target = m_env.scriptVariables->find(n.name);
        // The cast needs isText() to accept only variants that hold a QString. The text is moved
        // out so that the variant keeps no second reference to it, which would make append() copy
        // the whole text.
        QString text = std::move(*static_cast<QString *>(target->data()));
        text.append(tail);
        *target = QVariant(std::move(text));
        *done = true;
        return true;
    }

    bool eval(const Node &n, QVariant *out)
    {
        switch (n.kind) {
        case Node::Literal:
            *out = n.value;
            return true;
        case Node::Name:
            // Report variables come first and hide script variables of the same name.
            if (m_env.reportVariables && m_env.reportVariables->contains(n.name)) {
                *out = m_env.reportVariables->value(n.name);
                return true;
            }
            if (m_env.scriptVariables && m_env.scriptVariables->contains(n.name)) {
                *out = m_env.scriptVariables->value(n.name);
                return true;
            }
            return fail(n, QStringLiteral("неизвестное имя «%1»").arg(n.name));
        case Node::Column:
            // An environment has one data set, so the name before the dot serves only as a check
            // that the script means this one.
            if (!m_env.dataSet || n.name.compare(m_env.queryName, Qt::CaseInsensitive) != 0)
                return fail(n, QStringLiteral("неизвестный набор данных «%1»").arg(n.name));
            // Checked before the row, so a misspelt column is an error even when there is no
            // current row. With a good column, a row outside the data set reads as null.
            if (!m_env.dataSet->hasColumn(n.member))
                return fail(n, QStringLiteral("в наборе данных «%1» нет поля «%2»").arg(n.name, n.member));
            *out = m_env.currentRow < 0 || m_env.currentRow >= m_env.dataSet->rowCount()
                ? QVariant()
                : m_env.dataSet->value(m_env.currentRow, n.member);
            return true;
        case Node::Str: {
            QVariant v;
            if (!eval(n.children.at(0), &v))
                return false;
            *out = ScriptValue::str(v);
            return true;
        }
        case Node::Add:
        case Node::Divide:
        case Node::Greater: {
            QVariant a, b;
            // Both operands are evaluated, left first, and an error in either keeps its own
            // position.
            if (!eval(n.children.at(0), &a) || !eval(n.children.at(1), &b))
                return false;
            QString message;
            const bool ok = n.kind == Node::Add      ? ScriptValue::add(a, b, out, &message)
                          : n.kind == Node::Divide ? ScriptValue::divide(a, b, out, &message)
                                                   : ScriptValue::greater(a, b, out, &message);
            // ScriptValue supplies only the message; the position is that of the operator.
            return ok || fail(n, message);
        }
        default:
            return fail(n, QStringLiteral("ожидалось выражение"));
        }
    }

private:
    ScriptEnvironment &m_env;
    ScriptError *m_error;
};

// Passes the fields of *error straight to the lexer, so error must not be null. line and column
// are the position given to the first character.
bool lex(const QString &source, QVector<ScriptToken> *tokens, ScriptError *error, int line, int column)
{
    return ScriptLexer::tokenize(source, tokens, &error->message, &error->line, &error->column, line, column);
}

} // namespace

// Resets *program first, so after a failure it is empty and not the program it held before. A
// blank source succeeds and leaves it empty too, and run() then does nothing.
bool ScriptProgram::parseScript(const QString &source, ScriptProgram *program, ScriptError *error)
{
    *program = ScriptProgram();
    if (source.trimmed().isEmpty())
        return true;
    QVector<ScriptToken> tokens;
    if (!lex(source, &tokens, error, 1, 1))
        return false;
    auto root = std::make_shared<Node>();
    // The parser refers to the local token list, but the nodes keep their own strings and values,
    // so the tree can outlive the tokens.
    Parser parser(tokens, error);
    if (!parser.script(root.get()))
        return false;
    program->m_root = std::move(root);
    return true;
}

// A blank source is an error here, unlike in parseScript(). firstLine and firstColumn shift the
// reported positions for an expression cut out of a longer text.
bool ScriptProgram::parseExpression(const QString &source, ScriptProgram *program, ScriptError *error,
                                    int firstLine, int firstColumn)
{
    *program = ScriptProgram();
    QVector<ScriptToken> tokens;
    if (!lex(source, &tokens, error, firstLine, firstColumn))
        return false;
    auto root = std::make_shared<Node>();
    Parser parser(tokens, error);
    if (!parser.expressionOnly(root.get()))
        return false;
    program->m_root = std::move(root);
    // Tells run() and evaluate() that the root is a value for eval(); exec() would refuse it.
    program->m_expression = true;
    return true;
}

bool ScriptProgram::run(ScriptEnvironment &env, ScriptError *error) const
{
    if (!m_root)
        return true;
    Runner runner(env, error);
    if (m_expression) {
        // An expression changes nothing in the environment, so running one only shows whether it
        // evaluates without an error.
        QVariant ignored;
        return runner.eval(*m_root, &ignored);
    }
    return runner.exec(*m_root);
}

bool ScriptProgram::evaluate(ScriptEnvironment &env, QVariant *result, ScriptError *error) const
{
    *result = QVariant();
    // Scripts and empty programs have no value to give. The error is placed at 1:1 because an
    // empty program has no node to take a position from.
    if (!m_root || !m_expression) {
        error->message = QStringLiteral("ожидалось выражение");
        error->line = 1;
        error->column = 1;
        return false;
    }
    Runner runner(env, error);
    return runner.eval(*m_root, result);
}
