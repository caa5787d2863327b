-- The receipt logo bucket: anyone may read, only an administrator may upload, images only, at
-- most 2 MiB, no overwrite (no update or delete policy), and plain names that stay in the bucket.
insert into storage.buckets (id, name, public, file_size_limit, allowed_mime_types)
values ('logos', 'logos', true, 2097152, array['image/png', 'image/jpeg', 'image/gif', 'image/webp']);

create policy logos_public_read on storage.objects for select to anon, authenticated
    using (bucket_id = 'logos');

create policy logos_admin_upload on storage.objects for insert to authenticated
    with check (
        bucket_id = 'logos'
        and (select private.may('logos', 'insert'))
        and name ~* '^[a-z0-9_-][a-z0-9._-]{0,200}\.(png|jpe?g|gif|webp)$'
    );
