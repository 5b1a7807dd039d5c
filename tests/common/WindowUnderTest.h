// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestSupport.h"

#include "app/window/TForm1.h"
#include "data/TDMC.h"

#include <QtTest>

#include <memory>

// The data module loaded on the embedded `file` and the main window on it, made as the
// program makes it, shown and exposed; false with the reason when it cannot be.
inline bool showWindow(const QString &file, RecordingErrors *errors, std::unique_ptr<TDMC> *dmc,
                       std::unique_ptr<TForm1> *form, QString *why)
{
    *dmc = std::make_unique<TDMC>();
    if (!loadEmbedded(**dmc, file, errors, why))
        return false;
    *form = std::make_unique<TForm1>(dmc->get(), errors);
    (*form)->FormCreate();
    (*form)->show();
    if (!QTest::qWaitForWindowExposed(form->get())) {
        *why = QStringLiteral("the window was not exposed");
        return false;
    }
    return true;
}
