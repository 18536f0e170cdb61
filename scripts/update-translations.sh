#!/usr/bin/env bash
# Collects the tr() texts of all sources into the translation files.
#   scripts/update-translations.sh            updates resources/translations/EN.ts and ZH.ts
#   scripts/update-translations.sh OUT.ts...  writes the texts into other .ts files instead
# Existing translations are kept; texts no longer in the sources are dropped.
# ZH.ts needs no translator: the sources are Chinese, so each text is its own translation.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lupdate=${LUPDATE:-lupdate}
source_dirs=(model devlink widgets app flashtool tools)

if [ $# -gt 0 ]; then
  targets=()
  for ts in "$@"; do targets+=("$(realpath -m "$ts")"); done
else
  targets=("$root/resources/translations/EN.ts" "$root/resources/translations/ZH.ts")
fi

cd "$root"
"$lupdate" -silent -recursive -no-obsolete -locations none -source-language zh_CN \
  "${source_dirs[@]}" -ts "${targets[@]}"

for ts in "${targets[@]}"; do
  if [ "$(basename "$ts")" = ZH.ts ]; then
    /usr/bin/python3 - "$ts" <<'PY'
import re
import sys

path = sys.argv[1]
text = open(path, encoding="utf-8").read()

# lupdate leaves new texts unfinished, some with a guess copied from another context.
def finish(match):
    return "%s<translation>%s</translation>" % (match.group(1), match.group(2))

text = re.sub(r'(<source>([^<]*)</source>(?:\s*<(?:comment|extracomment|translatorcomment)>[^<]*</\w+>)*\s*)'
              r'<translation type="unfinished">[^<]*</translation>', finish, text)
# Plural texts: Chinese has a single form, the text itself.
def finish_numerus(match):
    return "%s<translation>\n            <numerusform>%s</numerusform>\n        </translation>" % (match.group(1), match.group(2))

text = re.sub(r'(<source>([^<]*)</source>(?:\s*<(?:comment|extracomment|translatorcomment)>[^<]*</\w+>)*\s*)'
              r'<translation type="unfinished">\s*<numerusform>[^<]*</numerusform>\s*</translation>', finish_numerus, text)
open(path, "w", encoding="utf-8").write(text)
PY
  fi
done
