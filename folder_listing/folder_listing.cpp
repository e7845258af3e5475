// Placeholder until the folder listing lands.
#include "folder_listing.h"
