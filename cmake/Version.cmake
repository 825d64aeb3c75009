# The one place the product version is set; the version resource and the release archive take it from here.
set(QX_VERSION 1.0.0)
