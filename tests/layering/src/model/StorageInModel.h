#pragma once

#include "storage/Database.h"
