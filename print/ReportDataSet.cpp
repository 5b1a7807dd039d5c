#include "print/ReportDataSet.h"

ReportDataSet::~ReportDataSet() = default;
