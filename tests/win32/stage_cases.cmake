# The GUI cases the 32-bit stage (scripts/test wine32) runs with the shipped files: at least one
# of every GUI family. Every other GUI case of the 32-bit build runs with
# "scripts/test wine32-gui" (README: the 32-bit stage).
set(SCV_WINE32_STAGE_CASES
    # Scrivel: hot keys and capture modes
    capture_gui_whole_screen_series capture_gui_cursor_painted capture_gui_rectangle_mode
    # the tab pages and the About box's link
    capture_pages_jpeg_quality capture_pages_about_link
    capture_clipboard_copy_button
    capture_print_screen_size_and_positions capture_print_cancel_and_removed_printer
    # edit/send: an editor, Word's DDE conversation, the Send To drop
    capture_send_editor capture_send_word capture_send_send_to
    capture_adjust_crop_lines_mode_ok
    capture_monitors_whole_screen_each
    capture_modal_hot_key_during_save_as
    # Treevox: the dialog's runs, sites, local listing, the firewall dialog and About link
    treevox_gui_remote_runs treevox_gui_sites treevox_gui_local_listing
    treevox_gui_firewall_about)
