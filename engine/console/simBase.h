#pragma once
// Everything of the object model in one include.
#include "console/simObject.h"
#include "console/simManager.h"
#include "console/simEvents.h"
#include "console/simSet.h"
#include "console/simDataBlock.h"
#include "console/scriptObject.h"
