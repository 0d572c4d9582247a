#pragma once
// Presses a dialog's button by object name, as a user's click would.

#include <QAbstractButton>
#include <QDialog>
#include <gtest/gtest.h>

namespace zv::dialogs::test {

inline void click(QDialog* d, const char* name)
{
    if (auto* b = d->findChild<QAbstractButton*>(name))
        b->click();
    else
        ADD_FAILURE() << "no button " << name;
}

}  // namespace zv::dialogs::test
