// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/ReportDataSet.h"

// Defines the interface's virtual destructor, so deleting a set through a base pointer destroys
// the whole object.
ReportDataSet::~ReportDataSet() = default;
