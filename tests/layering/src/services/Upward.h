#pragma once

#include "app/AppState.h"
#include "model/Note.h"
#include "platform/fake/FakeClock.h"
