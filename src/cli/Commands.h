#pragma once

#include "cli/CliCommon.h"

// The sub-commands of kuvo-cli, one function per command file.
TCliCommand DbStatusCommand();
TCliCommand BackupCommand();
