// The Create Data File dialog.
#pragma once

void setfilename();
