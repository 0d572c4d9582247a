#include "sqltextscanner.h"

namespace zv::database {

namespace {

bool isWordChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '$' ||
           u >= 0x80;
}

}  // namespace

void CSqlTextScanner::putCode(char c)
{
    const char before = previous_, twoBefore = beforePrevious_;
    beforePrevious_ = previous_;
    previous_ = c;
    if (before == '-' && c == '-') {
        state_ = State::LineComment;
    } else if (before == '/' && c == '*') {
        state_ = State::BlockComment;
        depth_ = 1;
        previous_ = 0;
    } else if (c == '\'') {
        state_ = State::Literal;
        close_ = '\'';
        // E'...' reads backslashes as escapes (the E a word of its own).
        escapes_ = lexicon_.backslashEscapes || ((before == 'E' || before == 'e') && !isWordChar(twoBefore));
    } else if (c == '"' || c == lexicon_.identifierOpen) {
        state_ = State::Identifier;
        close_ = c == '"' ? '"' : lexicon_.identifierClose;
        escapes_ = lexicon_.backslashEscapes && c == '"';
    } else if (c == '$' && !isWordChar(before)) {
        state_ = State::DollarTag;
        tag_ = "$";
    }
}

void CSqlTextScanner::put(char c)
{
    switch (state_) {
    case State::Code: putCode(c); return;
    case State::Literal:
    case State::Identifier:
        if (escaped_) {
            escaped_ = false;
        } else if (escapes_ && c == '\\') {
            escaped_ = true;
        } else if (c == close_) {
            // A doubled quote closes and opens again as the code reads on.
            state_ = State::Code;
            previous_ = beforePrevious_ = 0;
        }
        return;
    case State::DollarTag:
        if (c == '$') {
            tag_ += c;
            tail_.clear();
            state_ = State::Dollar;
        } else if (isWordChar(c) && !(tag_.size() == 1 && c >= '0' && c <= '9')) {
            tag_ += c;
        } else {
            // "$1" or "$a b": not a literal; the character is code.
            state_ = State::Code;
            previous_ = '$';
            beforePrevious_ = 0;
            putCode(c);
        }
        return;
    case State::Dollar:
        tail_ += c;
        if (tail_.size() > tag_.size()) tail_.erase(0, tail_.size() - tag_.size());
        if (tail_ == tag_) {
            state_ = State::Code;
            previous_ = beforePrevious_ = 0;
        }
        return;
    case State::LineComment:
        if (c == '\n') {
            state_ = State::Code;
            previous_ = beforePrevious_ = 0;
        }
        return;
    case State::BlockComment:
        if (previous_ == '/' && c == '*') {
            ++depth_;
            previous_ = 0;
        } else if (previous_ == '*' && c == '/') {
            previous_ = 0;
            if (--depth_ == 0) {
                state_ = State::Code;
                beforePrevious_ = 0;
            }
        } else {
            previous_ = c;
        }
        return;
    }
}

}  // namespace zv::database
