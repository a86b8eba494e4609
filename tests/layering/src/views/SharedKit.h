#pragma once

#include "recorder/Pill.h"
#include "views/common/Card.h"
