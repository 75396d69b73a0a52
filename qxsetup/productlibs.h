// The product's four libraries, checked before the first call into any of
// them: a library of the wrong architecture, or one that cannot be found, is
// explained in one line instead of ending the process unexplained.
#pragma once

// Result convention: true when all four can serve this program; otherwise
// false, after one line on standard error that names the first library that
// cannot (the catalog need not be open: the text is fixed English).
bool CheckProductLibraries();
