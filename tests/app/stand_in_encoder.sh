# shellcheck shell=bash
# Sourced by the walks that export a video against a stand-in encoder, after bridge_session:
# `stand_in_encoder <moviq>` puts the video plug-in in the session's folder and names, through the
# "ffmpeg.path" preference, an encoder that writes its id to encoder.id once started and then
# lingers without reading a frame, so an export stays under way for as long as the walk needs.
# `start_video_export <target>` exports to <target> through the Export dialog and sets `encoder`
# to the stand-in's id once it has started.

stand_in_encoder() {
  mkdir -p "$work/plugins/exporters"
  cp "$1" "$work/plugins/exporters/"
  # exec: the program that lingers is the one the editor started.
  cat > "$work/encoder" <<FAKE
#!/bin/sh
echo \$\$ > "$work/encoder.id.new"
mv "$work/encoder.id.new" "$work/encoder.id"
exec sleep 3600
FAKE
  chmod +x "$work/encoder"
  printf 'ffmpeg.path=%s\n' "$work/encoder" >> "$work/prefs.ini"
}

encoder_up() { [ -s "$work/encoder.id" ]; }

start_video_export() {
  rm -f "$work/encoder.id"
  bridge "set dialog.export-dialog 1" > /dev/null
  wait_control dialog.export-dialog.Format
  press dialog.export-dialog.Format
  wait_control dialog.export-dialog.Format.2  # the video plug-in, the one exporter plug-in here
  press dialog.export-dialog.Format.2
  press dialog.export-dialog.path
  play "k ctrl+a; t $1"
  press dialog.export-dialog.Export
  wait_for "the export to start the encoder" encoder_up
  encoder=$(cat "$work/encoder.id")
}
