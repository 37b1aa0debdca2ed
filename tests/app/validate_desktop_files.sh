#!/bin/sh
# The desktop entry and the AppStream metainfo pass their validators.
set -e
folder="$1"
desktop-file-validate "$folder/org.scrivet.Scrivet.desktop"
appstreamcli validate --no-net "$folder/org.scrivet.Scrivet.metainfo.xml"
