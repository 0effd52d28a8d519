#!/usr/bin/env bash
# Creates a throw-away demo project: a git repository with a small docs tree,
# committed and pushed to a local bare repository that serves as its origin.
# Prints the project's path on stdout and nothing else.
#
#   scripts/demo-project.sh [PARENT_DIR]
#
# Without PARENT_DIR a new folder under ${TMPDIR:-/tmp} holds both repositories.
set -euo pipefail

if [ $# -gt 1 ]; then
  echo "usage: $0 [PARENT_DIR]" >&2
  exit 2
fi
if [ $# -eq 1 ]; then
  mkdir -p -- "$1"
  base="$(mktemp -d "$(cd -- "$1" && pwd)/tolvarine-demo.XXXXXX")"
else
  base="$(mktemp -d "${TMPDIR:-/tmp}/tolvarine-demo.XXXXXX")"
fi
project="$base/acme-handbook"
remote="$base/acme-handbook.git"
docs="$project/.project/docs"

# Keep the user's and the system's git settings (hooks, signing, templates) out of it.
export GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null GIT_TERMINAL_PROMPT=0
git() { command git "$@" >/dev/null 2>&1 || { echo "demo-project: git $* failed" >&2; command git "$@" >&2; exit 1; }; }

git init --quiet --bare --initial-branch=main "$remote"
git init --quiet --initial-branch=main "$project"
git -C "$project" config user.name "Demo Writer"
git -C "$project" config user.email "demo@example.com"
git -C "$project" config commit.gpgsign false

mkdir -p "$docs/02-guides" "$docs/_assets" "$project/src"

cat > "$project/README.md" <<'EOF'
# ACME Handbook

Source of the ACME service. Its documentation lives in `.project/docs/`.
EOF

cat > "$project/src/server.py" <<'EOF'
from http.server import HTTPServer, SimpleHTTPRequestHandler

if __name__ == "__main__":
    HTTPServer(("127.0.0.1", 8080), SimpleHTTPRequestHandler).serve_forever()
EOF

cat > "$docs/index.md" <<'EOF'
---
title: ACME Handbook
icon: book-open
---

# ACME Handbook

Welcome to the handbook of the ACME service. It explains how to run the
service, how its parts fit together and how we work on it.

![Service overview](_assets/overview.png)

- **Getting started** — install and run the service locally.
- **Guides** — deployment and day-to-day operations.
- **Architecture** — the moving parts, with a diagram.

How records are cached is explained in [the cache notes](03-architecture.md#cache-keys).
EOF

cat > "$docs/01-getting-started.md" <<'EOF'
---
title: Getting Started
icon: rocket
---

# Getting Started

You need Python 3.11 and git.

1. Clone the repository.
2. Start the development server:

```bash
python3 src/server.py
```

3. Open <http://127.0.0.1:8080> in a browser.

> The server only listens on the loopback address.
EOF

cat > "$docs/02-guides.md" <<'EOF'
---
title: Guides
icon: compass
---

# Guides

Step-by-step instructions for the tasks that come up every week.
EOF

cat > "$docs/02-guides/01-deployment.md" <<'EOF'
# Deployment

Releases are tagged from `main` and deployed by the pipeline.

| Environment | Branch | Approval |
|---|---|---|
| staging | main | none |
| production | tag v* | release manager |
EOF

cat > "$docs/02-guides/02-troubleshooting.md" <<'EOF'
---
icon: life-buoy
---

# Troubleshooting

## The server does not start

Check that port 8080 is free:

```bash
ss -ltnp | grep 8080
```

## Pages load slowly

See the [architecture notes](../03-architecture.md) for the cache settings.
EOF

cat > "$docs/03-architecture.md" <<'EOF'
---
title: Architecture
icon: network
---

# Architecture

Requests pass through the gateway to the API, which reads from the cache
first and falls back to the database.

```mermaid
flowchart LR
  Client --> Gateway
  Gateway --> API
  API --> Cache[(Cache)]
  API --> DB[(Database)]
```

## Release process

A change reaches production through review, the pipeline and an approval.

```bpmn
<?xml version="1.0" encoding="UTF-8"?>
<definitions xmlns="http://www.omg.org/spec/BPMN/20100524/MODEL" xmlns:bpmndi="http://www.omg.org/spec/BPMN/20100524/DI" xmlns:dc="http://www.omg.org/spec/DD/20100524/DC" xmlns:di="http://www.omg.org/spec/DD/20100524/DI" id="release" targetNamespace="http://example.com/acme">
  <process id="Release" isExecutable="false">
    <startEvent id="Merged" name="Merged" />
    <task id="Pipeline" name="Run pipeline" />
    <task id="Approve" name="Approve release" />
    <endEvent id="Live" name="Live" />
    <sequenceFlow id="f1" sourceRef="Merged" targetRef="Pipeline" />
    <sequenceFlow id="f2" sourceRef="Pipeline" targetRef="Approve" />
    <sequenceFlow id="f3" sourceRef="Approve" targetRef="Live" />
  </process>
  <bpmndi:BPMNDiagram id="Diagram">
    <bpmndi:BPMNPlane id="Plane" bpmnElement="Release">
      <bpmndi:BPMNShape id="Merged_di" bpmnElement="Merged"><dc:Bounds x="100" y="100" width="36" height="36" /></bpmndi:BPMNShape>
      <bpmndi:BPMNShape id="Pipeline_di" bpmnElement="Pipeline"><dc:Bounds x="190" y="78" width="100" height="80" /></bpmndi:BPMNShape>
      <bpmndi:BPMNShape id="Approve_di" bpmnElement="Approve"><dc:Bounds x="340" y="78" width="100" height="80" /></bpmndi:BPMNShape>
      <bpmndi:BPMNShape id="Live_di" bpmnElement="Live"><dc:Bounds x="492" y="100" width="36" height="36" /></bpmndi:BPMNShape>
      <bpmndi:BPMNEdge id="f1_di" bpmnElement="f1"><di:waypoint x="136" y="118" /><di:waypoint x="190" y="118" /></bpmndi:BPMNEdge>
      <bpmndi:BPMNEdge id="f2_di" bpmnElement="f2"><di:waypoint x="290" y="118" /><di:waypoint x="340" y="118" /></bpmndi:BPMNEdge>
      <bpmndi:BPMNEdge id="f3_di" bpmnElement="f3"><di:waypoint x="440" y="118" /><di:waypoint x="492" y="118" /></bpmndi:BPMNEdge>
    </bpmndi:BPMNPlane>
  </bpmndi:BPMNDiagram>
</definitions>
```

## Cache keys

The cache entry for a record is built like this:

```python
def cache_key(kind: str, record_id: int) -> str:
    return f"{kind}:{record_id}"
```

The gateway reads the same key:

```typescript
export const cacheKey = (kind: string, id: number): string => `${kind}:${id}`;
```

Entries expire after the time set in the configuration:

```json
{ "cache": { "ttlSeconds": 300, "maxEntries": 10000 } }
```

```sql
SELECT id, kind, updated_at FROM records WHERE updated_at > now() - interval '5 minutes';
```
EOF

# A small PNG: a labelled banner, or plain shapes where no fonts are installed.
png="$docs/_assets/overview.png"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
if ! { [ -f "$font" ] && convert -size 320x120 xc:'#0ea5e9' -fill white -font "$font" -gravity center \
      -pointsize 28 -annotate +0+0 'ACME Handbook' "$png" >/dev/null 2>&1; }; then
  convert -size 320x120 xc:'#0ea5e9' -fill white -draw 'rectangle 40,40 280,80' "$png" >/dev/null
fi

git -C "$project" add -A
git -C "$project" commit --quiet -m "Add the ACME handbook"
git -C "$project" remote add origin "$remote"
git -C "$project" push --quiet -u origin main

printf '%s\n' "$project"
