select coalesce(json_agg(t), '[]')::text from (
  select oi.*,
    (select json_build_object('name', p.name) from products p where p.id = oi.product_id)
      as products,
    (select json_build_object(
        'tables', (select json_build_object('name', tb.name,
                     'areas', (select json_build_object('name', a.name)
                               from areas a where a.id = tb.area_id))
                   from tables tb where tb.id = o.table_id),
        'waiter', (select json_build_object('full_name', pr.full_name)
                   from profiles pr where pr.id = o.waiter_id))
     from orders o where o.id = oi.order_id) as orders
  from order_items oi
  where oi.department = 'Kitchen' and oi.status in ('Pending', 'Preparing', 'Ready')
  order by oi.created_at asc
) t
